#pragma once

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Engine {

enum class FontStyle { Normal, Bold };

// The app's fonts (DejaVu Sans, which covers Latin and Greek), one `Font` per style and pixel
// size, all sharing one glyph atlas. Files come from assets/fonts/, else the system's copy.
class FontLibrary {
public:
    // Null, with one error in the log, when no font file can be opened.
    static Font* Get(FontStyle style, int pixelSize);
    static GlyphAtlas& Atlas();
    // Used by tests and by a phone build that ships its fonts elsewhere.
    static void SetFontFile(FontStyle style, const std::string& path);
    static void Shutdown();

private:
    static std::string FileFor(FontStyle style);
};

} // namespace Engine
