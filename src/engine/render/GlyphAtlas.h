#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

// Packs glyph bitmaps into RGBA pages (white, coverage in alpha), shelf by shelf. A full page
// is never cleared: a new page starts, so glyphs already handed out stay valid.
class GlyphAtlas {
public:
    struct Slot {
        const Texture* page = nullptr;
        int x = 0, y = 0, width = 0, height = 0;
    };

    explicit GlyphAtlas(int pageSize = 1024) : m_PageSize(pageSize) {}

    // `coverage` is width × height bytes, rows top to bottom.
    Slot Add(int width, int height, const std::vector<std::uint8_t>& coverage);
    std::size_t pageCount() const { return m_Pages.size(); }
    const Texture& page(std::size_t i) const { return *m_Pages[i]; }

private:
    void NewPage();

    int m_PageSize;
    std::vector<std::unique_ptr<Texture>> m_Pages;
    int m_ShelfX = 0, m_ShelfY = 0, m_ShelfHeight = 0;
};

} // namespace Engine
