#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

struct DrawVertex {
    float x, y; // canvas units for screen-space lists, world units for world-space ones
    float z;
    float u, v; // v = 0 is the top row of the texture
    std::uint8_t r, g, b, a;
    std::uint8_t slot; // which of its batch's textures this quad samples
};

// A run of quads drawn with one call: they share a clip rectangle and sample at most
// `MaxTextures` textures between them (glyph pages, sprites, pictures), so a screen that
// alternates labels and images still draws in one go, in the order it was built.
struct DrawBatch {
    static constexpr int MaxTextures = 8;
    std::array<const Texture*, MaxTextures> textures{}; // null: solid colour
    int textureCount = 0;
    std::optional<Rect> clip; // in the list's units
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;

    // The slot of `texture`, added when there is room; -1 when the batch is full.
    int SlotFor(const Texture* texture) {
        for (int i = 0; i < textureCount; ++i)
            if (textures[i] == texture) return i;
        if (textureCount == MaxTextures) return -1;
        textures[textureCount] = texture;
        return textureCount++;
    }
};

// What one canvas hands to the renderer each frame. Screen-space lists are in canvas units
// with the origin at the bottom-left; `scale` turns them into pixels.
struct DrawList {
    bool worldSpace = false;
    float scale = 1;
    int sortingOrder = 0;
    int layer = 0; // world space: drawn by the cameras whose culling mask holds it
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawBatch> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }

    // Corners in order bottom-left, bottom-right, top-right, top-left; uv given as
    // (u0, v0) at the top-left and (u1, v1) at the bottom-right of the picture.
    void AddQuad(const Vector2 corners[4], float z, float u0, float v0, float u1, float v1, Color color,
                 const Texture* texture, const std::optional<Rect>& clip) {
        int slot = !batches.empty() && batches.back().clip == clip ? batches.back().SlotFor(texture) : -1;
        if (slot < 0) {
            batches.push_back({});
            batches.back().clip = clip;
            batches.back().firstIndex = static_cast<std::uint32_t>(indices.size());
            slot = batches.back().SlotFor(texture);
        }
        auto base = static_cast<std::uint32_t>(vertices.size());
        auto c8 = [](float f) {
            return static_cast<std::uint8_t>(f <= 0 ? 0 : f >= 1 ? 255 : static_cast<int>(f * 255.0f + 0.5f));
        };
        std::uint8_t r = c8(color.r), g = c8(color.g), b = c8(color.b), a = c8(color.a);
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v1, v1, v0, v0};
        for (int i = 0; i < 4; ++i)
            vertices.push_back(
                {corners[i].x, corners[i].y, z, us[i], vs[i], r, g, b, a, static_cast<std::uint8_t>(slot)});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
        batches.back().indexCount += 6;
    }
};

} // namespace Engine
