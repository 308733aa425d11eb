/*
 * Opens fonts on demand and keeps one per style and size in a process-wide state, together with
 * the atlas they draw into. The first request starts SDL_ttf; later ones for the same key return
 * the cached font. Shutdown frees the fonts, so pointers handed out before it must no longer be
 * used.
 */
#include "engine/render/FontLibrary.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <SDL_ttf.h>

#include <filesystem>

namespace Engine {

namespace {

struct State {
    // Must stay declared before `fonts`, so that it is destroyed after them: each font holds a
    // reference to it.
    GlyphAtlas atlas;
    std::map<std::pair<FontStyle, int>, std::unique_ptr<Font>> fonts;
    std::map<FontStyle, std::string> files;
    bool initialised = false;
    bool reportedMissing = false;
};

State& S() {
    static State state;
    return state;
}

} // namespace

GlyphAtlas& FontLibrary::Atlas() {
    return S().atlas;
}

void FontLibrary::SetFontFile(FontStyle style, const std::string& path) {
    // Sizes already opened stay cached with their old file; only later openings use the new path.
    S().files[style] = path;
}

std::string FontLibrary::FileFor(FontStyle style) {
    if (auto it = S().files.find(style); it != S().files.end()) return it->second;
    const char* name = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    auto bundled = std::filesystem::path(Paths::ResourcesPath()) / "fonts" / name;
    std::error_code ec;
    if (std::filesystem::exists(bundled, ec)) return bundled.string();
    // Returned unchecked: a missing system file shows up when Get tries to open it.
    return (std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name).string();
}

Font* FontLibrary::Get(FontStyle style, int pixelSize) {
    auto& s = S();
    pixelSize = std::max(1, pixelSize);
    auto key = std::make_pair(style, pixelSize);
    if (auto it = s.fonts.find(key); it != s.fonts.end()) return it->second.get();
    if (!s.initialised) {
        if (TTF_Init() != 0) {
            if (!s.reportedMissing) Log::Error("Fonts unavailable: {0}", TTF_GetError());
            s.reportedMissing = true;
            return nullptr;
        }
        s.initialised = true;
    }
    std::string file = FileFor(style);
    TTF_Font* face = TTF_OpenFont(file.c_str(), pixelSize);
    if (!face) {
        if (!s.reportedMissing) Log::Error("Cannot open the font {0}: {1}", file, TTF_GetError());
        s.reportedMissing = true;
        return nullptr;
    }
    TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    auto font = std::make_unique<Font>(face, pixelSize, s.atlas);
    Font* raw = font.get();
    s.fonts.emplace(key, std::move(font));
    return raw;
}

void FontLibrary::Shutdown() {
    auto& s = S();
    // Fonts close their faces on destruction, which has to happen before TTF_Quit.
    s.fonts.clear();
    if (s.initialised) TTF_Quit();
    s.initialised = false;
}

} // namespace Engine
