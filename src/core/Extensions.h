#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vextan::Utils {

// Small conversions and scene-object helpers of the framework.
class Extensions {
public:
    static std::vector<std::uint8_t> GetBytes(const std::string& str);
    static std::string GetString(const std::vector<std::uint8_t>& bytes);
    // A sprite over the whole picture, pivot in the middle, named after the picture.
    static Engine::SpritePtr ToSprite(const Engine::TexturePtr& texture);
    // The object itself and every active object below it.
    static void SetLayer(Engine::GameObject* sceneObject, int layer);
    static void SetActive(const std::vector<Engine::GameObject*>* sceneObjects, bool value);
    // The one way to ask for a scene.
    static void ChangeScene(const std::string& sceneName);
};

} // namespace Vextan::Utils
