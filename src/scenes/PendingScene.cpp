#include "scenes/PendingScene.h"

#include "core/MessageType.h"
#include "engine/core/MessageBus.h"
#include "engine/ui/UiBuilder.h"
#include "scenes/MainScene.h"
#include "scenes/SceneWidgets.h"

namespace Zentrel::Scenes {

using Engine::UiBuilder;
using W = SceneWidgets;

void PendingScene::Build(Engine::Scene&, const std::string& titleKey, const std::string& messageKey) {
    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    auto* root = W::Screen(canvas, "PendingPanel");
    W::Title(root, titleKey, -200);
    auto* box = UiBuilder::Box(root, "Message", {W::Column, 400}, W::Middle, {0, 100});
    W::Translated(UiBuilder::Label(box, "Text", messageKey, 48, W::Muted, Engine::TextAnchor::MiddleCenter));
    auto* back = W::KeyButton(root, "BackButton", "BACK", {W::Column, 140}, W::Bottom, {0, 160});
    // Asks for the change of scene over the message bus, so this screen needs no link to the
    // receiver. The name is sent as a std::string, matching the type given to Post.
    back->onClick.AddListener([] {
        Engine::MessageBus::Instance().Post<std::string>(Vextan::Framework::MessageType::ChangeScene,
                                                         std::string(MainScene::Name));
    });
}

} // namespace Zentrel::Scenes
