/*
 * Keeps RGBA bytes on the CPU, one vector per mip level, and tracks which rows changed so that an
 * upload can be limited to them. MarkRowsChanged raises the version and widens a pending span,
 * which TakeChangedRows reports and resets. Render targets are given a size but no pixels.
 */
#include "engine/render/Texture.h"

#include <algorithm>

namespace Engine {

Texture::Texture(int width, int height, std::string n)
    : name(std::move(n)), m_Width(width), m_Height(height) {
    m_Levels[0].assign(static_cast<std::size_t>(std::max(0, width)) * std::max(0, height) * 4, 0);
}

std::shared_ptr<Texture> Texture::CreateRenderTarget(int width, int height, std::string name) {
    // Starting at 0 by 0 allocates no pixel bytes; the real size, at least 1 by 1, is set
    // afterwards.
    auto t = std::make_shared<Texture>(0, 0, std::move(name));
    t->m_Width = std::max(1, width);
    t->m_Height = std::max(1, height);
    t->m_RenderTarget = true;
    return t;
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    m_Width = width;
    m_Height = height;
    m_RenderTarget = false;
    m_Levels.assign(1, std::move(rgba));
    MarkChanged();
}

void Texture::MarkRowsChanged(int first, int last) {
    ++version;
    // Last below first means nothing is pending. Otherwise the spans merge: rows 2-4 and then 8-9
    // give 2-9.
    if (m_LastChangedRow < m_FirstChangedRow) {
        m_FirstChangedRow = first;
        m_LastChangedRow = last;
    } else {
        m_FirstChangedRow = std::min(m_FirstChangedRow, first);
        m_LastChangedRow = std::max(m_LastChangedRow, last);
    }
}

bool Texture::TakeChangedRows(int& first, int& last) {
    // False when the whole image changed, no rows are marked, or there are further mip levels.
    bool rows = !m_WholeChanged && m_LastChangedRow >= m_FirstChangedRow && mipCount() == 1;
    first = std::clamp(m_FirstChangedRow, 0, std::max(0, m_Height - 1));
    last = std::clamp(m_LastChangedRow, 0, std::max(0, m_Height - 1));
    m_WholeChanged = false;
    m_FirstChangedRow = 0;
    m_LastChangedRow = -1;
    return rows;
}

void Texture::GenerateMipChain() {
    m_Levels.resize(1);
    int w = m_Width, h = m_Height;
    while (w > 1 || h > 1) {
        // Fetched anew each pass, since push_back below may move the vectors.
        const auto& src = m_Levels.back();
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<std::uint8_t> dst(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y) {
            // The clamp matters once a side is 1: both samples then read index 0.
            int y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
                for (int c = 0; c < 4; ++c) {
                    int sum = src[(static_cast<std::size_t>(y0) * w + x0) * 4 + c] +
                              src[(static_cast<std::size_t>(y0) * w + x1) * 4 + c] +
                              src[(static_cast<std::size_t>(y1) * w + x0) * 4 + c] +
                              src[(static_cast<std::size_t>(y1) * w + x1) * 4 + c];
                    // Adding 2 rounds to nearest: a sum of 6 gives 2, not 1.
                    dst[(static_cast<std::size_t>(y) * nw + x) * 4 + c] =
                        static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        m_Levels.push_back(std::move(dst));
        w = nw;
        h = nh;
    }
    MarkChanged();
}

} // namespace Engine
