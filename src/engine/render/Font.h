#pragma once

#include "engine/render/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct _TTF_Font;

namespace Engine {

// One face at one pixel size. Glyphs are rasterised on first use into the shared atlas.
class Font {
public:
    struct Glyph {
        GlyphAtlas::Slot slot; // empty for blanks
        int offsetX = 0;       // bitmap's left edge from the pen position
        int offsetY = 0;       // bitmap's top edge below the line's top (ascent line)
        int advance = 0;
    };

    Font(_TTF_Font* face, int pixelSize, GlyphAtlas& atlas);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& GetGlyph(char32_t c);
    int Kerning(char32_t previous, char32_t c) const;
    int pixelSize() const { return m_PixelSize; }
    int ascent() const { return m_Ascent; }
    int descent() const { return m_Descent; } // negative, below the baseline
    int lineSkip() const { return m_LineSkip; }

private:
    _TTF_Font* m_Face;
    int m_PixelSize;
    GlyphAtlas& m_Atlas;
    int m_Ascent = 0, m_Descent = 0, m_LineSkip = 0;
    std::unordered_map<char32_t, Glyph> m_Glyphs;
    mutable std::unordered_map<std::uint64_t, int> m_Kerning; // by (previous << 32 | next)
};

} // namespace Engine
