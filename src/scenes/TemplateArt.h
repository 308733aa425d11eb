#pragma once

#include "engine/core/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <string>

namespace Zentrel::Scenes {

// The look of the five presentation templates: their colours and the white shape each one is
// decorated with (rings, a star, a heart, fork and spoon, a snowflake), drawn once in code and
// tinted where used.
class TemplateArt {
public:
    struct Palette {
        Engine::Color main;   // the card and the aura
        Engine::Color accent; // shapes and the start button
        Engine::Color ink;    // text on `main`
    };

    static Palette PaletteOf(int presentationTemplate);
    static const char* NameOf(int presentationTemplate);
    // 160 × 160, white on transparent, edges smoothed.
    static Engine::TexturePtr Shape(int presentationTemplate);
    static Engine::SpritePtr ShapeSprite(int presentationTemplate);
    // A soft ring for the aura under the marker.
    static Engine::TexturePtr Glow();
};

} // namespace Zentrel::Scenes
