/*
 * Places bitmaps left to right on shelves, starting a new shelf when a row is full and a new page
 * when the height runs out. Only the newest page is written to.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>

namespace Engine {

namespace {
constexpr int kGap = 1; // keeps bilinear sampling from bleeding a neighbour in
}

void GlyphAtlas::NewPage() {
    m_Pages.push_back(std::make_unique<Texture>(m_PageSize, m_PageSize, "glyphs"));
    auto& px = m_Pages.back()->pixels();
    // White with zero alpha, so filtering at a glyph's edge changes alpha and not colour.
    for (std::size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
    m_ShelfX = m_ShelfY = m_ShelfHeight = 0;
}

GlyphAtlas::Slot GlyphAtlas::Add(int width, int height, const std::vector<std::uint8_t>& coverage) {
    // Rows are read at the original width even when the copied part is clamped to the page.
    const int stride = width;
    width = std::min(width, m_PageSize - 2 * kGap);
    height = std::min(height, m_PageSize - 2 * kGap);
    if (m_Pages.empty()) NewPage();
    if (m_ShelfX + width + kGap > m_PageSize) {
        m_ShelfY += m_ShelfHeight + kGap;
        m_ShelfX = 0;
        m_ShelfHeight = 0;
    }
    if (m_ShelfY + height + kGap > m_PageSize) NewPage();
    Texture& tex = *m_Pages.back();
    // The gap goes before the bitmap: two 10-pixel-wide glyphs on a fresh page start at x = 1 and
    // x = 12.
    Slot slot{&tex, m_ShelfX + kGap, m_ShelfY + kGap, width, height};
    auto& px = tex.pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[(static_cast<std::size_t>(slot.y + y) * m_PageSize + slot.x + x) * 4 + 3] =
                coverage[static_cast<std::size_t>(y) * stride + x];
    if (height > 0) tex.MarkRowsChanged(slot.y, slot.y + height - 1);
    m_ShelfX += width + kGap;
    m_ShelfHeight = std::max(m_ShelfHeight, height);
    return slot;
}

} // namespace Engine
