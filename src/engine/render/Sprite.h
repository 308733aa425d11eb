#pragma once

#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// A region of a texture with a pivot (0..1 within the region), as widgets draw it.
class Sprite {
public:
    Sprite(TexturePtr texture, Rect rect, Vector2 pivot, std::string name = {})
        : m_Texture(std::move(texture)), m_Rect(rect), m_Pivot(pivot), name(std::move(name)) {}

    const TexturePtr& texture() const { return m_Texture; }
    const Rect& rect() const { return m_Rect; }
    Vector2 pivot() const { return m_Pivot; }

private:
    TexturePtr m_Texture;
    Rect m_Rect;
    Vector2 m_Pivot;

public:
    std::string name;
    // Edges in texture pixels that a sliced image keeps unstretched.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace Engine
