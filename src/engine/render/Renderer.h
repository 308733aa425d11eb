#pragma once

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;

// The one drawing pipeline, with OpenGL ES 3.0 level calls into the current context. Each
// frame: the window is cleared to `clearColor`; the light's shadow map is drawn when it asks
// for one; every active `Camera` in depth order clears its viewport (colour, background
// material or texture, depth only, nothing), draws the mesh renderers it sees by render queue
// (opaque nearest first, transparent farthest first) and then the world-space canvases it
// sees; last the screen-space canvases by sorting order. With no camera at all, world-space
// canvases are drawn through `worldViewProjection`. A camera with a `targetTexture` draws into
// that texture instead of the window.
//
// Textures are uploaded on first use and again when their version changes; a texture marked
// `streaming` keeps its storage and is refilled through a pair of pixel buffers, so a video
// frame or camera image each frame never waits for the GPU to finish with the last one.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders and makes the buffers; false with a reason when the context lacks
    // what is needed.
    Result<void> Initialise();

    void Render(const std::vector<const DrawList*>& lists, int pixelWidth, int pixelHeight);
    // The picture just drawn (before the buffers are swapped), rows top to bottom.
    Texture ReadPixels(int pixelWidth, int pixelHeight) const;

    Color clearColor{0.08f, 0.09f, 0.11f, 1};
    // Column-major view-projection for world-space canvases when no camera is active. The
    // default looks down +z at the origin and shows 10 units of height.
    std::array<float, 16> worldViewProjection{};
    bool hasWorldCamera = false;

    struct Stats {
        int drawCalls = 0;
        int meshesDrawn = 0;
        int culled = 0; // mesh renderers outside a camera's view, left out
        int shadowCasters = 0;
        int textureUploads = 0;     // textures whose pixels went to the GPU this frame
        int textureAllocations = 0; // of those, how many needed new storage
    };
    const Stats& stats() const { return m_Stats; }
    std::size_t residentTextures() const { return m_Textures.size(); }
    int drawCallsLastFrame() const { return m_Stats.drawCalls; }

private:
    struct Resident {
        unsigned handle = 0;
        std::uint64_t lastUsedFrame = 0;
        int width = 0, height = 0; // of the storage on the GPU
        bool streamed = false;     // storage made for refills through the pixel buffers
        unsigned pixelBuffers[2] = {0, 0};
        int nextBuffer = 0;
        unsigned framebuffer = 0, depthBuffer = 0; // when a camera draws into it
        int framebufferWidth = 0, framebufferHeight = 0;
    };
    struct ResidentMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        std::uint64_t lastUsedFrame = 0;
        int indexCount = 0;
    };
    struct Shadow;
    struct Item;

    unsigned Bind(const Texture* texture);
    void Upload(Resident& r, Texture& tex);
    void Release(Resident& r);
    bool BindTarget(const Texture& target);
    ResidentMesh* BindMesh(const Mesh& mesh);
    void EvictUnused();
    ShaderProgram* ProgramFor(const Material& material);

    void UseUiProgram();
    void DrawList2D(const DrawList& list, const float* mvp, bool clipToScissor, float pixelScale);
    void DrawShadowMap(const Light& light);
    void DrawCamera(const Camera& camera, const std::vector<const DrawList*>& worldLists, int pixelWidth,
                    int pixelHeight);
    void DrawBackground(const Camera& camera, const Material& material, int viewportWidth,
                        int viewportHeight);
    void DrawMesh(const Item& item, const Matrix4x4& viewProjection, const Light* light);

    ShaderProgram m_Ui, m_Lit, m_Unlit, m_Gradient, m_DepthOnly, m_ShadowCaster, m_Backdrop;
    unsigned m_Vao = 0, m_Vbo = 0, m_Ibo = 0, m_White = 0, m_EmptyVao = 0;
    std::unique_ptr<Shadow> m_Shadow;
    std::unordered_map<const Texture*, Resident> m_Textures;
    std::unordered_map<const Mesh*, ResidentMesh> m_Meshes;
    std::unordered_map<std::string, bool> m_UnknownShaders;
    std::uint64_t m_Frame = 0;
    float m_FlipY = 1; // -1 while a camera draws into a texture
    Stats m_Stats;
    bool m_Ready = false;
};

} // namespace Engine
