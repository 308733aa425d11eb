/*
 * Stateless helpers that convert between texts, bytes and sprites, switch scene objects in bulk
 * and post scene requests on the message bus.
 */
#include "core/Extensions.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"

namespace Vextan::Utils {

std::vector<std::uint8_t> Extensions::GetBytes(const std::string& str) {
    // Copies byte for byte with no change of encoding, so `GetString` gives back the same text,
    // embedded zeros included.
    return {str.begin(), str.end()};
}

std::string Extensions::GetString(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

Engine::SpritePtr Extensions::ToSprite(const Engine::TexturePtr& texture) {
    if (!texture) return nullptr;
    return std::make_shared<Engine::Sprite>(
        texture,
        Engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        Engine::Vector2{0.5f, 0.5f}, texture->name);
}

void Extensions::SetLayer(Engine::GameObject* sceneObject, int layer) {
    if (!sceneObject) return;
    sceneObject->layer = layer;
    // An inactive child ends the descent, so its whole branch keeps its old layer; the object
    // passed in is set even when inactive itself.
    for (auto& child : sceneObject->children())
        if (child->IsActiveInHierarchy()) SetLayer(child.get(), layer);
}

void Extensions::SetActive(const std::vector<Engine::GameObject*>* sceneObjects, bool value) {
    if (!sceneObjects) return;
    for (auto* o : *sceneObjects)
        if (o) o->SetActive(value);
}

void Extensions::ChangeScene(const std::string& sceneName) {
    Engine::MessageBus::Instance().Post<std::string>(Vextan::Framework::MessageType::ChangeScene, sceneName);
}

} // namespace Vextan::Utils
