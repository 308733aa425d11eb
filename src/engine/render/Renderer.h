#pragma once

#include "engine/core/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

// Draws lists of textured quads with OpenGL ES 3.0 level calls into the current context:
// world-space lists first (through the world camera), then screen-space lists by sorting
// order. Textures are uploaded on first use and again when their version changes.
class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shader and makes the buffers; false with a reason when the context lacks
    // what is needed.
    bool Initialise(std::string* error = nullptr);

    void Render(const std::vector<const DrawList*>& lists, int pixelWidth, int pixelHeight);
    // The picture just drawn (before the buffers are swapped), rows top to bottom.
    Texture ReadPixels(int pixelWidth, int pixelHeight) const;

    Color clearColor{0.08f, 0.09f, 0.11f, 1};
    // Column-major view-projection of the camera that sees world-space canvases. The default
    // looks down +z at the origin and shows 10 units of height.
    std::array<float, 16> worldViewProjection{};
    bool hasWorldCamera = false;

    std::size_t residentTextures() const { return m_Textures.size(); }
    int drawCallsLastFrame() const { return m_DrawCalls; }

private:
    unsigned Bind(const Texture* texture);
    void EvictUnused();

    struct Resident {
        unsigned handle = 0;
        std::uint64_t lastUsedFrame = 0;
    };

    unsigned m_Program = 0, m_Vao = 0, m_Vbo = 0, m_Ibo = 0, m_White = 0;
    int m_MvpLocation = -1, m_TexLocation = -1;
    std::unordered_map<const Texture*, Resident> m_Textures;
    std::uint64_t m_Frame = 0;
    int m_DrawCalls = 0;
};

} // namespace Engine
