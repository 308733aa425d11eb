#include "engine/render/Renderer.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMVP * vec4(aPos, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() { outColor = texture(uTex, vUV) * vColor; }
)";

unsigned Compile(GLenum kind, const char* source, std::string& log) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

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

constexpr std::uint64_t kEvictAfterFrames = 600;

} // namespace

Renderer::~Renderer() {
    if (!m_Program) return;
    for (auto& [tex, r] : m_Textures)
        glDeleteTextures(1, &r.handle);
    glDeleteTextures(1, &m_White);
    glDeleteBuffers(1, &m_Vbo);
    glDeleteBuffers(1, &m_Ibo);
    glDeleteVertexArrays(1, &m_Vao);
    glDeleteProgram(m_Program);
}

bool Renderer::Initialise(std::string* error) {
    std::string log;
    unsigned vs = Compile(GL_VERTEX_SHADER, kVertexShader, log);
    unsigned fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, log) : 0;
    if (!vs || !fs) {
        if (error) *error = "shader: " + log;
        return false;
    }
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    glLinkProgram(m_Program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = "shader link failed";
        return false;
    }
    m_MvpLocation = glGetUniformLocation(m_Program, "uMVP");
    m_TexLocation = glGetUniformLocation(m_Program, "uTex");

    glGenVertexArrays(1, &m_Vao);
    glBindVertexArray(m_Vao);
    glGenBuffers(1, &m_Vbo);
    glGenBuffers(1, &m_Ibo);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                          reinterpret_cast<void*>(offsetof(DrawVertex, r)));
    glBindVertexArray(0);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_White);
    glBindTexture(GL_TEXTURE_2D, m_White);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (!hasWorldCamera) {
        worldViewProjection = {};
        worldViewProjection[0] = 0.2f * 9.0f / 16.0f;
        worldViewProjection[5] = 0.2f;
        worldViewProjection[10] = -0.01f;
        worldViewProjection[15] = 1;
    }
    return true;
}

unsigned Renderer::Bind(const Texture* texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || texture->pixels().empty())
        return m_White;
    auto& r = m_Textures[texture];
    r.lastUsedFrame = m_Frame;
    auto* tex = const_cast<Texture*>(texture);
    // A different texture now living at a recycled address carries another handle.
    bool fresh = r.handle == 0 || tex->gpuHandle != r.handle;
    if (fresh) {
        if (r.handle) glDeleteTextures(1, &r.handle);
        glGenTextures(1, &r.handle);
        tex->gpuHandle = r.handle;
        tex->gpuVersion = 0;
    }
    glBindTexture(GL_TEXTURE_2D, r.handle);
    if (tex->gpuVersion != tex->version) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        int w = tex->width(), h = tex->height();
        for (int level = 0; level < tex->mipCount(); ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         tex->mipLevels()[level].data());
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
        bool mips = tex->mipCount() > 1;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, tex->mipCount() - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        tex->gpuVersion = tex->version;
    }
    return r.handle;
}

void Renderer::EvictUnused() {
    for (auto it = m_Textures.begin(); it != m_Textures.end();) {
        if (m_Frame - it->second.lastUsedFrame > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.handle);
            it = m_Textures.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Render(const std::vector<const DrawList*>& lists, int pixelWidth, int pixelHeight) {
    ++m_Frame;
    m_DrawCalls = 0;
    glViewport(0, 0, pixelWidth, pixelHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_Program) return;

    std::vector<const DrawList*> ordered(lists.begin(), lists.end());
    std::stable_sort(ordered.begin(), ordered.end(), [](const DrawList* a, const DrawList* b) {
        if (a->worldSpace != b->worldSpace) return a->worldSpace;
        return a->sortingOrder < b->sortingOrder;
    });

    glUseProgram(m_Program);
    glUniform1i(m_TexLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(m_Vao);
    for (const DrawList* list : ordered) {
        if (list->indices.empty()) continue;
        std::array<float, 16> mvp = list->worldSpace
                                        ? worldViewProjection
                                        : Ortho(pixelWidth / list->scale, pixelHeight / list->scale);
        glUniformMatrix4fv(m_MvpLocation, 1, GL_FALSE, mvp.data());
        glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(DrawVertex)),
                     list->vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->indices.size() * sizeof(std::uint32_t)),
                     list->indices.data(), GL_STREAM_DRAW);
        for (const DrawBatch& batch : list->batches) {
            if (!batch.indexCount) continue;
            if (batch.clip && !list->worldSpace) {
                const Rect& c = *batch.clip;
                if (c.width <= 0 || c.height <= 0) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<int>(c.x * list->scale), static_cast<int>(c.y * list->scale),
                          static_cast<int>(c.width * list->scale + 0.5f),
                          static_cast<int>(c.height * list->scale + 0.5f));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, Bind(batch.texture));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstIndex) *
                                                   sizeof(std::uint32_t)));
            ++m_DrawCalls;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    EvictUnused();
}

Texture Renderer::ReadPixels(int pixelWidth, int pixelHeight) const {
    Texture out(pixelWidth, pixelHeight, "screenshot");
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows run bottom to top.
    auto& px = out.pixels();
    const std::size_t row = static_cast<std::size_t>(pixelWidth) * 4;
    for (int y = 0; y < pixelHeight; ++y)
        std::memcpy(px.data() + static_cast<std::size_t>(y) * row,
                    raw.data() + static_cast<std::size_t>(pixelHeight - 1 - y) * row, row);
    return out;
}

} // namespace Engine
