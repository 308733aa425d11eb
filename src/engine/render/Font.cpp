/*
 * Reads measurements and glyph pictures from one open font face and remembers them, so repeated
 * characters and pairs skip SDL_ttf. A glyph is rendered in white, trimmed to its visible pixels,
 * copied as coverage into the shared atlas and stored with its offsets and advance. The font
 * closes the face when destroyed, but the atlas is only referenced and must stay alive while
 * glyphs are requested.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace Engine {

Font::Font(_TTF_Font* face, int pixelSize, GlyphAtlas& atlas)
    : m_Face(face), m_PixelSize(pixelSize), m_Atlas(atlas) {
    m_Ascent = TTF_FontAscent(face);
    m_Descent = TTF_FontDescent(face);
    m_LineSkip = TTF_FontLineSkip(face);
}

Font::~Font() {
    TTF_CloseFont(m_Face);
}

int Font::Kerning(char32_t previous, char32_t c) const {
    // A zero `previous` stands for no earlier character, so there is no pair to look up.
    if (!previous) return 0;
    // Each lookup reads the font's kerning table from the file: a long text asks for the same
    // few hundred pairs tens of thousands of times.
    const std::uint64_t pair = (static_cast<std::uint64_t>(previous) << 32) | c;
    if (auto it = m_Kerning.find(pair); it != m_Kerning.end()) return it->second;
    const int kerning = TTF_GetFontKerningSizeGlyphs32(m_Face, previous, c);
    m_Kerning.emplace(pair, kerning);
    return kerning;
}

const Font::Glyph& Font::GetGlyph(char32_t c) {
    if (auto it = m_Glyphs.find(c); it != m_Glyphs.end()) return it->second;
    Glyph glyph;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(m_Face, c, &minx, &maxx, &miny, &maxy, &advance) == 0) glyph.advance = advance;
    SDL_Surface* surface = nullptr;
    // Blanks keep their advance but get no bitmap, so their slot stays empty.
    if (c != U' ' && c != U'\t' && c != U'\n')
        surface = TTF_RenderGlyph32_Blended(m_Face, c, SDL_Color{255, 255, 255, 255});
    if (surface) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (argb) {
            SDL_LockSurface(argb);
            // Starts as an inverted box, so a bitmap with no visible pixel leaves x1 below x0 and
            // is not added to the atlas.
            int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
            auto alphaAt = [&](int x, int y) {
                auto* row = static_cast<const Uint32*>(argb->pixels) +
                            static_cast<std::size_t>(y) * (argb->pitch / 4);
                return static_cast<std::uint8_t>(row[x] >> 24);
            };
            for (int y = 0; y < argb->h; ++y)
                for (int x = 0; x < argb->w; ++x)
                    if (alphaAt(x, y)) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y);
                        x1 = std::max(x1, x), y1 = std::max(y1, y);
                    }
            if (x1 >= x0 && y1 >= y0) {
                // Both edges are inclusive: ink in columns 2 to 6 gives a width of 5.
                int w = x1 - x0 + 1, h = y1 - y0 + 1;
                std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        coverage[static_cast<std::size_t>(y) * w + x] = alphaAt(x0 + x, y0 + y);
                glyph.slot = m_Atlas.Add(w, h, coverage);
                // The rendered box starts at the glyph's left bearing when that is negative.
                glyph.offsetX = x0 + std::min(0, minx);
                glyph.offsetY = y0;
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
        }
    }
    // Failures are stored too, so a glyph that cannot be rendered is not tried again. The returned
    // reference survives later insertions, as unordered_map guarantees.
    return m_Glyphs.emplace(c, glyph).first->second;
}

} // namespace Engine
