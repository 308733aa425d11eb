#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// An RGBA8 picture in memory, rows top to bottom. The renderer uploads it on first use and
// again whenever `version` changes; `gpuHandle` is the renderer's name for it (0: none yet).
class Texture {
public:
    Texture() = default;
    Texture(int width, int height, std::string name = {});
    // A texture that a camera draws into (its `targetTexture`): it lives on the GPU only and
    // has no pixels in memory.
    static std::shared_ptr<Texture> CreateRenderTarget(int width, int height, std::string name = {});
    bool IsRenderTarget() const { return m_RenderTarget; }

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    std::string name;

    // Level 0 is the picture itself; further levels halve down to 1 × 1 when a chain was made.
    std::vector<std::uint8_t>& pixels() { return m_Levels[0]; }
    const std::vector<std::uint8_t>& pixels() const { return m_Levels[0]; }
    const std::vector<std::vector<std::uint8_t>>& mipLevels() const { return m_Levels; }
    int mipCount() const { return static_cast<int>(m_Levels.size()); }
    void GenerateMipChain();

    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    void MarkChanged() {
        ++version;
        m_WholeChanged = true;
    }
    // Only rows `first` to `last` changed (a glyph added to an atlas page): the renderer then
    // re-sends just those rows, when the texture is already on the GPU at this size.
    void MarkRowsChanged(int first, int last);
    // The rows changed since the renderer last took them; none when the whole picture did.
    bool TakeChangedRows(int& first, int& last);

    std::uint32_t version = 1;
    // Changes most frames (a video, the camera image): the renderer keeps its storage and
    // refills it without waiting for the frame that still reads the previous picture.
    bool streaming = false;
    std::uint32_t gpuHandle = 0;
    std::uint32_t gpuVersion = 0;

private:
    bool m_RenderTarget = false;
    bool m_WholeChanged = true;
    int m_FirstChangedRow = 0, m_LastChangedRow = -1;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::vector<std::uint8_t>> m_Levels{std::vector<std::uint8_t>{}};
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace Engine
