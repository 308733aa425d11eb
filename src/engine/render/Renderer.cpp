/*
 * Draws a frame with OpenGL ES 3 shaders: the main light's shadow map once, then per camera its
 * meshes and world canvases, then the screen canvases on top. Bind and BindMesh bring textures and
 * meshes to the GPU on first use: they compare the handle and version stored on the object with
 * the cached entry, upload what changed and stamp the frame, and EvictUnused drops entries left
 * unstamped too long. Initialise must succeed first; until then Render only clears. GL state such
 * as the active texture unit, vertex array and depth mask carries over from one method to the
 * next.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Engine {

namespace {

// The attribute locations must match the pointers that Initialise sets on m_Vao. aSlot picks the
// texture and is flat because an integer cannot be interpolated across a triangle.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in uint aSlot;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
flat out uint vSlot;
void main() {
    vUV = aUV;
    vColor = aColor;
    vSlot = aSlot;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

// The 8 samplers, the branches of Sample() and the unit list in UseUiProgram must change together.
// Where a batch has no picture, Bind supplies a white texel and vColor comes out unchanged.
const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
flat in uint vSlot;
uniform sampler2D uTex[8];
out vec4 outColor;
// GLSL ES 3.00 indexes sampler arrays by constants only. The slot is the same for a whole
// quad, so every branch stays uniform where texture() takes its derivatives.
vec4 Sample() {
    if (vSlot < 4u) {
        if (vSlot < 2u) return vSlot == 0u ? texture(uTex[0], vUV) : texture(uTex[1], vUV);
        return vSlot == 2u ? texture(uTex[2], vUV) : texture(uTex[3], vUV);
    }
    if (vSlot < 6u) return vSlot == 4u ? texture(uTex[4], vUV) : texture(uTex[5], vUV);
    return vSlot == 6u ? texture(uTex[6], vUV) : texture(uTex[7], vUV);
}
void main() { outColor = Sample() * vColor; }
)";

// Shared by the lit and unlit programs. vShadow is the vertex in the light's clip space. DrawMesh
// sets uNormalMatrix and uLightViewProj for the lit program alone; kUnlitFragment uses neither
// result. Locations 0 to 2 follow Mesh::Vertex as BindMesh lays it out.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uLightViewProj;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vShadow = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Lit() gives the share of direct light that arrives: 1 outside the map, else the mean of nine
// compared taps, weakened by uShadowStrength. With 3 of 9 taps lit and strength 0.5 that is 1 -
// 0.5 × 2/3 = 0.67. The bias grows from 1× where the surface faces the light to 4× where it is
// edge-on. Surfaces turned away skip the lookup, as their direct light is zero already, and
// ambient light is not shadowed.
const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform vec2 uShadowTexel;
uniform float uShadowStrength;
uniform float uShadowBias;
out vec4 outColor;
float Lit(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Steeper surfaces need more bias before they stop shadowing themselves.
    float ref = p.z - uShadowBias * (1.0 + 3.0 * (1.0 - ndl));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, ref));
    return mix(1.0, sum / 9.0, uShadowStrength);
}
void main() {
    vec4 base = uColor * texture(uTex, vUV);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uToLight), 0.0);
    float lit = (uShadows == 1 && ndl > 0.0) ? Lit(ndl) : 1.0;
    outColor = vec4(base.rgb * (uAmbient + uLightColor * ndl * lit), base.a);
}
)";

// Colour times texture, with no lighting, so DrawMesh passes it no light uniforms.
const char* kUnlitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = uColor * texture(uTex, vUV); }
)";

// Depth needs the position alone, which BindMesh also puts at location 0, so the mesh vertex
// arrays work here unchanged. Serves both the shadow pass and DepthOnly materials.
const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";

// With no output declared, what would land in a colour buffer is undefined, so draws with this
// shader need the colour mask off.
const char* kNoColourFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle that covers the whole viewport; t runs 0 at its bottom to 1 at its top.
const char* kFullViewVertex = R"(#version 300 es
uniform float uFlipY;
out vec2 vScreen;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vScreen = p * 0.5 + 0.5;
    gl_Position = vec4(p.x, p.y * uFlipY, 1.0, 1.0);
}
)";

const char* kGradientFragment = R"(#version 300 es
precision mediump float;
in vec2 vScreen;
uniform vec4 uTopColor;
uniform vec4 uBottomColor;
out vec4 outColor;
void main() { outColor = mix(uBottomColor, uTopColor, clamp(vScreen.y, 0.0, 1.0)); }
)";

// The texture keeps its aspect and fills the view; `uScale` crops the longer side.
const char* kBackdropFragment = R"(#version 300 es
precision mediump float;
in vec2 vScreen;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uScale;
out vec4 outColor;
void main() {
    vec2 uv = (vScreen - 0.5) * uScale + 0.5;
    outColor = uColor * texture(uTex, vec2(uv.x, 1.0 - uv.y));
}
)";

// Maps canvas units to clip space with the origin at the bottom left and y up: in a view 1280
// wide, x = 0 gives -1, 640 gives 0 and 1280 gives 1. z from -1000 to 1000 stays inside the clip
// volume. Storage is column by column, so elements 12 and 13 are the translation.
std::array<float, 16> Ortho(float width, float height) {
    std::array<float, 16> m{};
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -1.0f / 1000.0f;
    m[12] = -1;
    m[13] = -1;
    m[15] = 1;
    return m;
}

std::array<float, 9> NormalMatrix(const Matrix4x4& model) {
    // Inverse transpose of the upper 3 × 3, so normals stay normal under uneven scale.
    Matrix4x4 inv = model.Inverse();
    std::array<float, 9> n{};
    // n is filled column by column, as glUniformMatrix3fv expects, so putting inv(c, r) at column
    // c, row r does the transposing. A model stretched by 2 along x halves the x of its normals;
    // the shader brings them back to unit length.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            n[c * 3 + r] = inv(c, r);
    return n;
}

void SetColor(ShaderProgram& p, const char* name, Color c) {
    glUniform4f(p.Uniform(name), c.r, c.g, c.b, c.a);
}

// The six planes of a view-projection's frustum, each as (normal, distance) with the inside
// where n·p + d >= 0.
std::array<std::array<float, 4>, 6> FrustumPlanes(const Matrix4x4& m) {
    std::array<std::array<float, 4>, 6> planes{};
    for (int i = 0; i < 3; ++i)
        for (int side = 0; side < 2; ++side) {
            // Clip space keeps a point when -w <= x <= w, that is w + x >= 0 and w - x >= 0, so a
            // plane is row 3 plus or minus row i. Planes 0 and 1 bound x, 2 and 3 bound y, 4 and 5
            // bound z.
            float sign = side ? -1.0f : 1.0f;
            auto& p = planes[i * 2 + side];
            for (int c = 0; c < 4; ++c)
                p[c] = m(3, c) + sign * m(i, c);
            // Unit normals make n·p + d a true distance, which DrawCamera compares with a sphere's
            // radius. A zero normal is left alone to avoid dividing by zero.
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (len > 0)
                for (float& v : p)
                    v /= len;
        }
    return planes;
}

// One test decides blending, depth writes, sort direction and whether a mesh casts a shadow, so
// these cannot disagree.
bool IsTransparent(int queue) {
    return queue >= Material::FirstTransparent;
}

// Counted in calls of Render: about ten seconds at 60 frames a second. An object dropped too early
// is merely uploaded again at its next use.
constexpr std::uint64_t kEvictAfterFrames = 600;

} // namespace

// size is the edge of the map last allocated, or -1 once the GPU has refused one, which stops
// further tries. active says that this frame's map was drawn and may be sampled; neutral is the 1
// × 1 map bound otherwise.
struct Renderer::Shadow {
    unsigned fbo = 0, map = 0, neutral = 0;
    int size = 0;
    Matrix4x4 lightViewProjection;
    bool active = false;
};

// One mesh to draw for one camera, gathered afresh in each DrawCamera. distance is the view-space
// z of the centre of its bounds. The renderer pointer is borrowed for that call alone.
struct Renderer::Item {
    const MeshRenderer* renderer = nullptr;
    Matrix4x4 model;
    float distance = 0;
    int queue = 0;
};

Renderer::Renderer() : m_Shadow(std::make_unique<Shadow>()) {}

// The GL context must still be current here. m_Ready is set at the very end of Initialise, so a
// renderer that was never started makes no GL calls.
Renderer::~Renderer() {
    if (!m_Ready) return;
    for (auto& [tex, r] : m_Textures)
        Release(r);
    for (auto& [mesh, r] : m_Meshes) {
        glDeleteVertexArrays(1, &r.vao);
        glDeleteBuffers(1, &r.vbo);
        glDeleteBuffers(1, &r.ibo);
    }
    if (m_Shadow->fbo) glDeleteFramebuffers(1, &m_Shadow->fbo);
    if (m_Shadow->map) glDeleteTextures(1, &m_Shadow->map);
    glDeleteTextures(1, &m_Shadow->neutral);
    glDeleteTextures(1, &m_White);
    glDeleteBuffers(1, &m_Vbo);
    glDeleteBuffers(1, &m_Ibo);
    glDeleteVertexArrays(1, &m_Vao);
    glDeleteVertexArrays(1, &m_EmptyVao);
}

// Builds the programs and the GL objects that live as long as the renderer. The first shader that
// fails ends it with that error, before m_Ready is set.
Result<void> Renderer::Initialise() {
    struct Source {
        ShaderProgram& program;
        const char* vertex;
        const char* fragment;
    };
    for (const Source& s :
         {Source{m_Ui, kUiVertex, kUiFragment}, Source{m_Lit, kMeshVertex, kLitFragment},
          Source{m_Unlit, kMeshVertex, kUnlitFragment}, Source{m_DepthOnly, kDepthVertex, kNoColourFragment},
          Source{m_ShadowCaster, kDepthVertex, kNoColourFragment},
          Source{m_Gradient, kFullViewVertex, kGradientFragment},
          Source{m_Backdrop, kFullViewVertex, kBackdropFragment}})
        if (auto built = s.program.Build(s.vertex, s.fragment); !built) return built;

    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Vbo);
    glGenBuffers(1, &m_Ibo);
    // Each attribute pointer below remembers the buffer bound to GL_ARRAY_BUFFER when it is set,
    // and the vertex array itself records the index buffer. Both bindings therefore come after
    // glBindVertexArray.
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, u)));
    glEnableVertexAttribArray(2);
    // The colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, sizeof(DrawVertex),
                           reinterpret_cast<void*>(offsetof(DrawVertex, slot)));
    glBindVertexArray(0);
    // Backgrounds take their corners from gl_VertexID, so this vertex array has no attributes.
    glGenVertexArrays(1, &m_EmptyVao);

    // Multiplying by white changes nothing, so the shaders need no separate case for a missing
    // texture.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Bound wherever no shadow map is drawn: a shadow sampler must always see a depth texture.
    const std::uint16_t far = 0xffff;
    glGenTextures(1, &m_Shadow->neutral);
    glBindTexture(GL_TEXTURE_2D, m_Shadow->neutral);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 &far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With comparison on, a lookup gives 1 (lit) when the reference depth is not beyond the stored
    // one. The stored 0xffff is depth 1.0, the farthest there is, so everything passes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A default view for world canvases, unless one was set from outside. y = ±5 reaches the edges
    // (5 × 0.2 = 1) and so does x = ±8.89 (8.89 × 0.1125 = 1): a 16:9 window shows ten units of
    // height in true proportion.
    if (!hasWorldCamera) {
        worldViewProjection = {};
        worldViewProjection[0] = 0.2f * 9.0f / 16.0f;
        worldViewProjection[5] = 0.2f;
        worldViewProjection[10] = -0.01f;
        worldViewProjection[15] = 1;
    }
    m_Ready = true;
    return {};
}

// Frees the GL objects but leaves their ids in r, so an entry that lives on must be reset, as Bind
// does. GL ignores the id 0, so the pixel buffer call does nothing for a texture that never
// streamed.
void Renderer::Release(Resident& r) {
    if (r.handle) glDeleteTextures(1, &r.handle);
    glDeleteBuffers(2, r.pixelBuffers);
    if (r.framebuffer) glDeleteFramebuffers(1, &r.framebuffer);
    if (r.depthBuffer) glDeleteRenderbuffers(1, &r.depthBuffer);
}

// Fills the texture bound on the active unit, which must be r's own. There are three ways:
// streaming pictures go through pixel buffers, changed rows are patched in place, and the rest is
// sent whole with its mip levels. textureUploads counts each call, textureAllocations only those
// that make new storage.
void Renderer::Upload(Resident& r, Texture& tex) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = tex.width(), h = tex.height();
    ++m_Stats.textureUploads;
    if (tex.streaming) {
        // Storage made once per size; each new picture goes through the pixel buffer that the
        // GPU is not reading, orphaned first so the copy never waits for the last draw.
        if (!r.streamed || r.width != w || r.height != h) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (!r.pixelBuffers[0]) glGenBuffers(2, r.pixelBuffers);
            r.width = w;
            r.height = h;
            r.streamed = true;
            ++m_Stats.textureAllocations;
        }
        const auto bytes = static_cast<GLsizeiptr>(tex.pixels().size());
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, r.pixelBuffers[r.nextBuffer]);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        void* dst = glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, bytes,
                                     GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (dst) {
            std::memcpy(dst, tex.pixels().data(), static_cast<std::size_t>(bytes));
            // GL may read the buffer only once it is unmapped. While an unpack buffer is bound,
            // the last argument of glTexSubImage2D is an offset into it, so nullptr means its
            // start.
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // Mapping failed, so the picture is copied straight from memory. This has to follow the
        // unbinding, or GL would take the address for an offset into the buffer.
        if (!dst)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tex.pixels().data());
        r.nextBuffer ^= 1;
        return;
    }
    int first = 0, last = 0;
    bool rowsOnly = tex.TakeChangedRows(first, last);
    // Patching needs storage that already has this size and was not made for streaming. A new
    // entry or a resized picture falls through to the full upload.
    if (rowsOnly && !r.streamed && r.width == w && r.height == h) {
        // A glyph page that grew by a glyph: send its rows, not the whole page.
        const auto row = static_cast<std::size_t>(w) * 4;
        // first and last are both included: rows 10 to 25 of a page 512 wide are 16 rows, read
        // from byte 10 × 2048 = 20480.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, w, last - first + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        tex.pixels().data() + static_cast<std::size_t>(first) * row);
        return;
    }
    ++m_Stats.textureAllocations;
    // Each level halves both sides, stopping at 1: 8 × 2 is followed by 4 × 1, 2 × 1 and 1 × 1.
    // This uses up w and h, which is why the size is read from tex again below.
    for (int level = 0; level < tex.mipCount(); ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex.mipLevels()[level].data());
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    bool mips = tex.mipCount() > 1;
    // Sampling stops at the last level supplied. Without this limit, a mip chain that ends before
    // 1 × 1 would leave the texture incomplete, and it would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, tex.mipCount() - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    r.width = tex.width();
    r.height = tex.height();
    r.streamed = false;
}

// Binds the texture on the active unit, first creating or refreshing its GPU copy, and returns the
// GL name. The white texel takes over for a null pointer, a zero size or an ordinary texture
// without pixels. A render target is let through without pixels, since its picture is drawn on the
// GPU.
unsigned Renderer::Bind(const Texture* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0 ||
        (texture->pixels().empty() && !texture->IsRenderTarget())) {
        glBindTexture(GL_TEXTURE_2D, m_White);
        return m_White;
    }
    auto& r = m_Textures[texture];
    r.lastUsedFrame = m_Frame;
    auto* tex = const_cast<Texture*>(texture);
    // A different texture now living at a recycled address carries another handle.
    bool fresh = r.handle == 0 || tex->gpuHandle != r.handle;
    // Whatever the entry held did not belong to this texture, so it is freed and reset before a
    // new name is made. gpuVersion 0 then makes the version check below see a change and upload.
    if (fresh) {
        Release(r);
        r = Resident{};
        r.lastUsedFrame = m_Frame;
        glGenTextures(1, &r.handle);
        tex->gpuHandle = r.handle;
        tex->gpuVersion = 0;
    }
    glBindTexture(GL_TEXTURE_2D, r.handle);
    // The picture comes from a camera by way of BindTarget, so only storage is made here. It is
    // made again when the size changes, which discards the old picture.
    if (tex->IsRenderTarget()) {
        if (r.width != tex->width() || r.height != tex->height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            r.width = tex->width();
            r.height = tex->height();
            ++m_Stats.textureAllocations;
        }
        tex->gpuVersion = tex->version;
        return r.handle;
    }
    if (tex->gpuVersion != tex->version) {
        Upload(r, *tex);
        tex->gpuVersion = tex->version;
    }
    return r.handle;
}

// Returns the mesh's GPU copy with its vertex array left bound, ready for glDrawElements, or
// nullptr when there is nothing to draw. The pointer leads into m_Meshes and must not be kept
// beyond the frame, since EvictUnused may erase the entry.
Renderer::ResidentMesh* Renderer::BindMesh(const Mesh& constMesh) {
    if (constMesh.vertices.empty() || constMesh.indices.empty()) return nullptr;
    auto& mesh = const_cast<Mesh&>(constMesh);
    auto& r = m_Meshes[&mesh];
    r.lastUsedFrame = m_Frame;
    // The vertex buffer's id also proves that the entry belongs to this mesh: a new mesh at a
    // reused address still has gpuHandle 0 and gets buffers of its own.
    if (r.vao == 0 || mesh.gpuHandle != r.vbo) {
        if (r.vao) {
            glDeleteVertexArrays(1, &r.vao);
            glDeleteBuffers(1, &r.vbo);
            glDeleteBuffers(1, &r.ibo);
        }
        glGenVertexArrays(1, &r.vao);
        glGenBuffers(1, &r.vbo);
        glGenBuffers(1, &r.ibo);
        glBindVertexArray(r.vao);
        glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
        using V = Mesh::Vertex;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<void*>(offsetof(V, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                              reinterpret_cast<void*>(offsetof(V, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
        mesh.gpuHandle = r.vbo;
        // Mesh versions start at 1, so 0 forces the first upload below.
        mesh.gpuVersion = 0;
    } else {
        glBindVertexArray(r.vao);
    }
    if (mesh.gpuVersion != mesh.version) {
        // The array buffer binding is not part of the vertex array and must be made again. The
        // index buffer came along when the vertex array was bound.
        glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Mesh::Vertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        r.indexCount = static_cast<int>(mesh.indices.size());
        mesh.gpuVersion = mesh.version;
    }
    return &r;
}

// The keys may be addresses of objects already destroyed, so they must not be followed here. This
// is also how the GPU copies of such objects are freed in the end.
void Renderer::EvictUnused() {
    for (auto it = m_Textures.begin(); it != m_Textures.end();) {
        // An entry idle for exactly 600 frames stays; at 601 it goes.
        if (m_Frame - it->second.lastUsedFrame > kEvictAfterFrames) {
            Release(it->second);
            it = m_Textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
        if (m_Frame - it->second.lastUsedFrame > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = m_Meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds the program for a material's shader name, or nullptr, on which DrawMesh skips the mesh.
// Gradient is not among the names because DrawBackground picks that program itself, so a mesh
// using it counts as unknown.
ShaderProgram* Renderer::ProgramFor(const Material& material) {
    const std::string& s = material.shader();
    if (s == "Lit") return &m_Lit;
    if (s == "Unlit") return &m_Unlit;
    if (s == "DepthOnly") return &m_DepthOnly;
    // Looking a name up adds it as false, and it turns true with the first message, so an unknown
    // shader is logged once and not every frame.
    if (!m_UnknownShaders[s]) {
        m_UnknownShaders[s] = true;
        Log::Error("Shader '{0}' does not exist; its renderers are not drawn.", s);
    }
    return nullptr;
}

// Must run before DrawList2D, which relies on this program and m_Vao being bound. Sampler i reads
// texture unit i, where DrawList2D binds a batch's texture i.
void Renderer::UseUiProgram() {
    glUseProgram(m_Ui.handle());
    const int units[DrawBatch::MaxTextures] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(m_Ui.Uniform("uTex[0]"), DrawBatch::MaxTextures, units);
    glBindVertexArray(m_Vao);
}

// Uploads the whole list, then draws its batches in their given order, because later ones paint
// over earlier ones. mvp takes list coordinates to clip space. Clips apply only with
// clipToScissor: glScissor works in window pixels and cannot follow a canvas placed in the world.
void Renderer::DrawList2D(const DrawList& list, const float* mvp, bool clipToScissor, float pixelScale) {
    if (list.indices.empty()) return;
    glUniformMatrix4fv(m_Ui.Uniform("uMVP"), 1, GL_FALSE, mvp);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(DrawVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // The bound vertex array records this binding. With a mesh's array still bound, it would
    // replace that mesh's index buffer, so passes that draw meshes unbind theirs when done.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);
    for (const DrawBatch& batch : list.batches) {
        if (!batch.indexCount) continue;
        if (batch.clip && clipToScissor) {
            const Rect& c = *batch.clip;
            // An empty clip hides the whole batch, and glScissor would raise an error for a
            // negative size.
            if (c.width <= 0 || c.height <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // The corner is truncated and the size rounded: at scale 1.5, x = 11 becomes 16 and a
            // width of 21 becomes 32.
            glScissor(static_cast<int>(c.x * pixelScale), static_cast<int>(c.y * pixelScale),
                      static_cast<int>(c.width * pixelScale + 0.5f),
                      static_cast<int>(c.height * pixelScale + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Counting down leaves unit 0 active after the loop, the unit on which the mesh and
        // background passes bind their pictures.
        for (int i = batch.textureCount - 1; i >= 0; --i) {
            glActiveTexture(GL_TEXTURE0 + i);
            Bind(batch.textures[i]);
        }
        // The last argument is a byte offset into the index buffer: firstIndex 6 starts at byte
        // 24.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(std::uint32_t)));
        ++m_Stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
}

// Draws the depth map as the light sees the scene, once per frame for all cameras. active is set
// only at the very end, so each early return leaves the frame without shadows. Viewport and depth
// state are changed and not put back; the passes that follow set their own.
void Renderer::DrawShadowMap(const Light& light) {
    Shadow& s = *m_Shadow;
    s.active = false;
    // The light looks along its direction from the origin; the box it sees is fitted around
    // every renderer that can cast or receive a shadow, so nothing falls outside the map.
    Quaternion rotation = light.transform().rotation();
    Matrix4x4 view = Matrix4x4::View({}, rotation);
    // lo starts at the largest float and hi at the smallest, so the first corner replaces both.
    float inf = std::numeric_limits<float>::max();
    Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    int casters = 0;
    for (const MeshRenderer* mr : MeshRenderer::All()) {
        if (!mr->mesh || !mr->material || mr->material->shader() != "Lit") continue;
        if (!mr->castShadows && !mr->receiveShadows) continue;
        Matrix4x4 toLight = view * mr->transform().localToWorldMatrix();
        Vector3 a = mr->mesh->boundsMin(), b = mr->mesh->boundsMax();
        // The bits of i pick the low or high side per axis: 5 means x high, y low, z high. All
        // eight corners are needed, because once the box is turned, its two extreme corners no
        // longer mark its limits.
        for (int i = 0; i < 8; ++i) {
            Vector3 p = toLight.MultiplyPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        casters += mr->castShadows;
    }
    // Receivers widen the box but are not counted: with no caster there is no shadow to record.
    if (!casters) return;
    // One percent of the wider side, and at least 0.01, keeps geometry off the edge of the map: a
    // 20 × 8 box gets 0.2. In depth the box gains a full unit at both ends.
    float pad = 0.01f * std::max({hi.x - lo.x, hi.y - lo.y, 1.0f});
    Matrix4x4 projection =
        Matrix4x4::Orthographic(lo.x - pad, hi.x + pad, lo.y - pad, hi.y + pad, lo.z - 1.0f, hi.z + 1.0f);
    s.lightViewProjection = projection * view;

    if (s.size < 0) return; // this context cannot draw one; said so once
    // A request for 8192 yields 4096. Storage is made again only when the clamped size differs
    // from the current one.
    int size = std::clamp(light.shadowResolution, 64, 4096);
    if (size != s.size) {
        if (!s.map) glGenTextures(1, &s.map);
        glBindTexture(GL_TEXTURE_2D, s.map);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear filtering on a compared texture blends four results per tap: softer edges
        // for free on top of the shader's 3 × 3 taps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!s.fbo) glGenFramebuffers(1, &s.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.map, 0);
        // This framebuffer has no colour attachment, so its draw and read buffers are switched
        // off.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("The shadow map cannot be drawn on this GPU; lights draw without shadows.");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Stays for the renderer's lifetime: later frames return at the check above, without
            // another try or message.
            s.size = -1;
            return;
        }
        s.size = size;
    }
    if (s.size <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask, so depth writes must be on before the map is cleared.
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast, so thin quads cast too; the offset keeps lit faces out of their own shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Stores depths a little farther from the light, by 1.5 times the surface's slope plus two of
    // the smallest depth steps. The shader's uShadowBias comes on top, so tune the two together.
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(m_ShadowCaster.handle());
    int mvpLocation = m_ShadowCaster.Uniform("uMVP");
    for (const MeshRenderer* mr : MeshRenderer::All()) {
        if (!mr->castShadows || !mr->mesh || !mr->material || mr->material->shader() != "Lit") continue;
        // A depth map knows only full cover, so transparent meshes cast nothing, though they did
        // widen the box above.
        if (IsTransparent(mr->material->renderQueue)) continue;
        ResidentMesh* gpu = BindMesh(*mr->mesh);
        if (!gpu) continue;
        Matrix4x4 mvp = s.lightViewProjection * mr->transform().localToWorldMatrix();
        glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.data());
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
        ++m_Stats.drawCalls;
        ++m_Stats.shadowCasters;
    }
    // The camera passes do not reset the offset or reopen the colour mask, so both are undone
    // here. A closed mask would keep meshes from showing at all.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.active = true;
}

// Fills the camera's viewport without testing or writing depth, so meshes drawn later cover it at
// whatever distance they stand. Shader names other than Gradient are treated as a picture. Depth
// testing and writing are left off, and DrawCamera turns them on again for its meshes.
void Renderer::DrawBackground(const Camera&, const Material& material, int viewportWidth,
                              int viewportHeight) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_EmptyVao);
    if (material.shader() == "Gradient") {
        glUseProgram(m_Gradient.handle());
        SetColor(m_Gradient, "uTopColor", material.GetColor("_TopColor"));
        SetColor(m_Gradient, "uBottomColor", material.GetColor("_BottomColor"));
    } else {
        glUseProgram(m_Backdrop.handle());
        const Texture* tex = material.mainTexture();
        float sx = 1, sy = 1;
        if (tex && tex->width() > 0 && tex->height() > 0 && viewportWidth > 0 && viewportHeight > 0) {
            float view = static_cast<float>(viewportWidth) / viewportHeight;
            float picture = static_cast<float>(tex->width()) / tex->height();
            // A scale below 1 shows only the middle part of the picture. A 2:1 picture in a 16:9
            // view gets sx = 1.778 / 2 = 0.889 and loses a strip at both sides; a square one gets
            // sy = 1 / 1.778 = 0.5625 and loses top and bottom.
            if (picture > view)
                sx = view / picture;
            else
                sy = picture / view;
        }
        glUniform2f(m_Backdrop.Uniform("uScale"), sx, sy);
        SetColor(m_Backdrop, "uColor", material.color());
        glUniform1i(m_Backdrop.Uniform("uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        Bind(tex);
    }
    ShaderProgram& used = material.shader() == "Gradient" ? m_Gradient : m_Backdrop;
    // The flip moves the triangle but not vScreen, so the top of the gradient or picture stays the
    // top when drawing into a texture.
    glUniform1f(used.Uniform("uFlipY"), m_FlipY);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++m_Stats.drawCalls;
    glBindVertexArray(0);
}

// Draws one item with the blending and masks that DrawCamera has set; DrawCamera has also checked
// that mesh and material exist. An unknown shader or an empty mesh draws nothing and is not
// counted.
void Renderer::DrawMesh(const Item& item, const Matrix4x4& viewProjection, const Light* light) {
    const MeshRenderer& mr = *item.renderer;
    const Material& material = *mr.material;
    ShaderProgram* program = ProgramFor(material);
    if (!program) return;
    ResidentMesh* gpu = BindMesh(*mr.mesh);
    if (!gpu) return;
    glUseProgram(program->handle());
    if (program == &m_DepthOnly) {
        Matrix4x4 mvp = viewProjection * item.model;
        glUniformMatrix4fv(program->Uniform("uMVP"), 1, GL_FALSE, mvp.data());
    } else {
        glUniformMatrix4fv(program->Uniform("uModel"), 1, GL_FALSE, item.model.data());
        glUniformMatrix4fv(program->Uniform("uViewProj"), 1, GL_FALSE, viewProjection.data());
        SetColor(*program, "uColor", material.color());
        glUniform1i(program->Uniform("uTex"), 0);
        glActiveTexture(GL_TEXTURE0);
        Bind(material.mainTexture());
    }
    if (program == &m_Lit) {
        auto normal = NormalMatrix(item.model);
        glUniformMatrix3fv(program->Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
        // With no light in the scene, black direct light and white ambient leave the material's
        // own colour, as if it were unlit.
        Vector3 toLight{0, 0, -1};
        Color lightColor = Color::Black(), ambient = Color::White();
        if (light) {
            // The shader needs the way towards the light, while direction() is the way the light
            // travels.
            toLight = -light->direction();
            lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                          light->color.b * light->intensity, 1};
            ambient = light->ambient;
        }
        glUniform3f(program->Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
        glUniform3f(program->Uniform("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
        glUniform3f(program->Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
        // When this is false the shader does not look at the shadow map, so the light's matrix,
        // texel size, strength and bias may keep old values.
        bool shadowed = light && m_Shadow->active && mr.receiveShadows;
        glUniform1i(program->Uniform("uShadows"), shadowed ? 1 : 0);
        // Unit 1 keeps the shadow sampler apart from uTex: GL refuses a draw in which samplers of
        // different types share a unit. Unit 0 is made active again for the next Bind.
        glUniform1i(program->Uniform("uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_Shadow->active ? m_Shadow->map : m_Shadow->neutral);
        glActiveTexture(GL_TEXTURE0);
        if (shadowed) {
            glUniformMatrix4fv(program->Uniform("uLightViewProj"), 1, GL_FALSE,
                               m_Shadow->lightViewProjection.data());
            // The step between the shader's nine taps, in map coordinates: 1/2048 = 0.00049 for a
            // map 2048 wide.
            float texel = 1.0f / static_cast<float>(std::max(1, m_Shadow->size));
            glUniform2f(program->Uniform("uShadowTexel"), texel, texel);
            glUniform1f(program->Uniform("uShadowStrength"), std::clamp(light->shadowStrength, 0.0f, 1.0f));
            glUniform1f(program->Uniform("uShadowBias"), light->shadowBias);
        }
    }
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++m_Stats.drawCalls;
    ++m_Stats.meshesDrawn;
}

bool Renderer::BindTarget(const Texture& target) {
    // Comes first because it gives the texture its storage and the entry its size, both of which
    // the framebuffer needs.
    Bind(&target);
    auto& r = m_Textures[&target];
    // On first use or after a resize, the depth buffer is made to the texture's size and both are
    // attached again.
    if (!r.framebuffer || r.framebufferWidth != r.width || r.framebufferHeight != r.height) {
        if (!r.framebuffer) glGenFramebuffers(1, &r.framebuffer);
        if (!r.depthBuffer) glGenRenderbuffers(1, &r.depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, r.depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, r.width, r.height);
        glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.handle, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, r.depthBuffer);
        r.framebufferWidth = r.width;
        r.framebufferHeight = r.height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Cannot draw into the texture '{0}' ({1}x{2}).", target.name, r.width, r.height);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
    return true;
}

// Draws one camera's view: clear, background, meshes by queue, then world canvases. A camera with
// a target texture draws there, and the texture's size replaces the window's.
void Renderer::DrawCamera(const Camera& camera, const std::vector<const DrawList*>& worldLists,
                          int pixelWidth, int pixelHeight) {
    if (const Texture* target = camera.targetTexture.get()) {
        if (!target->IsRenderTarget()) {
            // The record of unknown shaders also remembers complaints about targets. The prefix
            // keeps a texture's name from clashing with a shader's.
            if (!m_UnknownShaders["target:" + target->name]) {
                m_UnknownShaders["target:" + target->name] = true;
                Log::Error("Camera '{0}' cannot draw into '{1}': make it with Texture::CreateRenderTarget.",
                           camera.gameObject().name(), target->name);
            }
            return;
        }
        glActiveTexture(GL_TEXTURE0);
        if (!BindTarget(*target)) return;
        pixelWidth = target->width();
        pixelHeight = target->height();
    }
    const Rect& v = camera.viewport;
    int x = static_cast<int>(std::lround(v.x * pixelWidth)),
        y = static_cast<int>(std::lround(v.y * pixelHeight));
    int w = static_cast<int>(std::lround(v.width * pixelWidth)),
        h = static_cast<int>(std::lround(v.height * pixelHeight));
    if (w <= 0 || h <= 0) return;
    // GL's rows run bottom to top, textures' top to bottom: a camera drawing into a texture
    // draws upside down, so the picture reads the right way up wherever it is shown.
    const bool flip = camera.targetTexture != nullptr;
    m_FlipY = flip ? -1.0f : 1.0f;
    // The rectangle is measured from the other edge: a view over the lower half of a target 1080
    // high, with y = 0 and h = 540, moves to y = 540.
    if (flip) y = pixelHeight - y - h;
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera that covers part of
    // the window would wipe the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // The clears below reach the depth buffer only while depth writes are on.
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case Camera::ClearFlags::SolidColor:
        glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                     camera.backgroundColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::ClearFlags::Background:
        glClear(GL_DEPTH_BUFFER_BIT);
        if (camera.background)
            DrawBackground(camera, *camera.background, w, h);
        else {
            glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b,
                         camera.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        break;
    // Keeps the colours already there, so this camera's meshes appear on top of what earlier ones
    // drew.
    case Camera::ClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case Camera::ClearFlags::Nothing:
        break;
    }
    glDisable(GL_SCISSOR_TEST);

    // The aspect of the pixels actually drawn, which may differ from the app's idea of the
    // screen (a screenshot of another size).
    Matrix4x4 view = camera.worldToCameraMatrix();
    Matrix4x4 projection = camera.projectionMatrix();
    if (camera.aspect() > 0 && !camera.HasCustomProjection()) {
        // A camera set up for 16:9 but drawn at 4:3 has its x enlarged by 1.778 / 1.333 = 1.333,
        // which undoes the squeeze and leaves the height as it was. A custom projection is used as
        // given.
        float fix = camera.aspect() / (static_cast<float>(w) / h);
        projection(0, 0) *= fix;
    }
    // Negating the y row turns the picture upside down. It also reverses the winding of each
    // triangle, hence glFrontFace(GL_CW) further down.
    if (flip)
        for (int c = 0; c < 4; ++c)
            projection(1, c) = -projection(1, c);
    Matrix4x4 viewProjection = projection * view;

    std::vector<Item> items;
    items.reserve(MeshRenderer::All().size());
    auto planes = FrustumPlanes(viewProjection);
    for (const MeshRenderer* mr : MeshRenderer::All()) {
        if (!mr->mesh || !mr->material || mr->IsMarkedForDestroy()) continue;
        if (!camera.Sees(mr->gameObject().layer)) continue;
        Item item{mr, mr->transform().localToWorldMatrix(), 0, mr->material->renderQueue};
        // A sphere around the mesh's bounds, grown by the largest scale, against the frustum.
        Vector3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
        Vector3 centre = item.model.MultiplyPoint((lo + hi) * 0.5f);
        float scale = std::max({item.model.MultiplyVector({1, 0, 0}).Length(),
                                item.model.MultiplyVector({0, 1, 0}).Length(),
                                item.model.MultiplyVector({0, 0, 1}).Length()});
        // Half the diagonal of the bounds: a unit cube at scale 2 gives 0.866 × 2 = 1.732.
        float radius = (hi - lo).Length() * 0.5f * scale;
        bool outside = false;
        // Lying beyond one plane by more than the radius is enough. A sphere near a corner of the
        // frustum may pass although it is out of view, which costs a draw but hides nothing.
        for (const auto& p : planes)
            outside = outside || p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius;
        if (outside) {
            ++m_Stats.culled;
            continue;
        }
        // Depth along the view axis, not the straight line to the camera.
        item.distance = view.MultiplyPoint(centre).z;
        items.push_back(item);
    }
    // Lower queues come first. Within a transparent queue the larger z goes first, because
    // blending needs what lies behind to be painted already; in other queues the smaller z goes
    // first, so the depth test can reject hidden pixels. Ties keep the order in which renderers
    // were enabled, so equal items do not swap between frames.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return IsTransparent(a.queue) ? a.distance > b.distance : a.distance < b.distance;
    });

    const Light* light = Light::Main();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(flip ? GL_CW : GL_CCW);
    for (const Item& item : items) {
        bool transparent = IsTransparent(item.queue);
        bool depthOnly = item.renderer->material->shader() == "DepthOnly";
        if (transparent) {
            glEnable(GL_BLEND);
            // Colour blends by alpha, but the source's alpha is added in full, so a target texture
            // ends up with the combined cover: 0.5 over 0.5 gives 0.5 + 0.5 × 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        // Transparent surfaces are tested against depth but do not write it, or they would cut
        // away others drawn after them.
        glDepthMask(transparent ? GL_FALSE : GL_TRUE);
        // Such a mesh is an invisible mask: what is drawn later behind it fails the depth test,
        // and the picture already there stays visible.
        if (depthOnly) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawMesh(item, viewProjection, light);
        if (depthOnly) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    // World-space canvases: after the scene, hidden behind what stands in front of them, and
    // blended in their own painting order (no depth written).
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    UseUiProgram();
    // The lists arrive sorted from Render, and the camera filters them by layer as it does meshes.
    // The depth test is still on from the mesh pass.
    for (const DrawList* list : worldLists)
        if (camera.Sees(list->layer)) DrawList2D(*list, viewProjection.data(), false, 1);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (camera.targetTexture) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws one frame into the window; the lists may come in whatever order and must outlive the call.
// The statistics start from zero, so they describe this frame alone.
void Renderer::Render(const std::vector<const DrawList*>& lists, int pixelWidth, int pixelHeight) {
    ++m_Frame;
    m_Stats = {};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys both masks, so they are opened first in case earlier drawing left them closed.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_Ready) return;

    std::vector<const DrawList*> world, screen;
    for (const DrawList* l : lists)
        (l->worldSpace ? world : screen).push_back(l);
    // The sort is stable: lists with the same sortingOrder keep the caller's order, so the later
    // one is painted on top.
    std::stable_sort(world.begin(), world.end(),
                     [](const DrawList* a, const DrawList* b) { return a->sortingOrder < b->sortingOrder; });
    std::stable_sort(screen.begin(), screen.end(),
                     [](const DrawList* a, const DrawList* b) { return a->sortingOrder < b->sortingOrder; });

    auto cameras = Camera::AllCameras();
    // A frame without a shadow-casting light does not reach DrawShadowMap, and without this reset
    // the map of an earlier frame would still be used.
    m_Shadow->active = false;
    if (!cameras.empty())
        if (const Light* light = Light::Main(); light && light->shadows != Light::Shadows::None)
            DrawShadowMap(*light);
    for (const Camera* camera : cameras)
        DrawCamera(*camera, world, pixelWidth, pixelHeight);
    // Cameras leave the viewport at their own size, and the canvases below need the whole window.
    glViewport(0, 0, pixelWidth, pixelHeight);

    UseUiProgram();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // With no camera, world canvases are drawn through worldViewProjection, without a depth test,
    // so they still appear.
    if (cameras.empty())
        for (const DrawList* list : world)
            DrawList2D(*list, worldViewProjection.data(), false, 1);
    for (const DrawList* list : screen) {
        // scale is pixels per canvas unit: 1920 pixels at 1.5 make a view 1280 units wide.
        // DrawList2D uses the same scale to turn clip rectangles into pixels, so the two must
        // match.
        auto mvp = Ortho(pixelWidth / list->scale, pixelHeight / list->scale);
        DrawList2D(*list, mvp.data(), true, list->scale);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    // Comes last, when all that this frame used carries the current frame number.
    EvictUnused();
}

// Reads whichever framebuffer is bound. For a screenshot, call it after Render and before the
// buffers are swapped, since a swap may leave the back buffer undefined.
Texture Renderer::ReadPixels(int pixelWidth, int pixelHeight) const {
    Texture out(pixelWidth, pixelHeight, "screenshot");
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows run bottom to top.
    auto& px = out.pixels();
    const std::size_t row = static_cast<std::size_t>(pixelWidth) * 4;
    // Row 0 of the picture is the last row read: with a height of 3, rows 0, 1, 2 take rows 2, 1,
    // 0. The copy relies on the Texture constructor having made room for width × height × 4 bytes.
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(px.data() + static_cast<std::size_t>(y) * row,
                    raw.data() + static_cast<std::size_t>(pixelHeight - 1 - y) * row, row);
    return out;
}

} // namespace Engine
