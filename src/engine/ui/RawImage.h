#pragma once

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace Engine {

// A whole texture (a camera frame, a video, a downloaded picture) with a uv rectangle.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    Rect uvRect{0, 0, 1, 1}; // x, y from the top-left of the texture

    RawImage() = default;
    explicit RawImage(TexturePtr t) : texture(std::move(t)) {}

    void Populate(const Context& context) override;
};

} // namespace Engine
