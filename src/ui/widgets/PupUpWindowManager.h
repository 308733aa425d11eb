#pragma once

#include "engine/core/SingleInstance.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "ui/widgets/PopUpButtonInfo.h"
#include "ui/widgets/PopUpWindowButton.h"

#include <functional>
#include <vector>

namespace Vextan::PopUpUI {

// The context menu: one button per entry at a screen position; releasing the right button
// over a button runs its action, and any right-button release closes the window.
class PupUpWindowManager : public Engine::Component {
public:
    // The running engine's one, or null.
    static PupUpWindowManager* Instance() { return Engine::SingleInstance<PupUpWindowManager>::Current(); }

    Engine::Ref<Engine::GameObject> popUpObject;
    Engine::Ref<Engine::GameObject> buttonsContainer;
    // Our scenes are code, so the template is a maker of a new button under the container.
    std::function<PopUpWindowButton*(Engine::GameObject& container)> buttonTemplate;
    std::vector<Engine::Ref<PopUpWindowButton>> buttonsList;

    // False, doing nothing, without entries or without a manager. `position` is in window
    // pixels (the pointer's position).
    static bool ShowWindow(const std::vector<PopUpButtonInfo>* windowInfo, Engine::Vector2 position);

    void CreateButtons(const std::vector<PopUpButtonInfo>& windowInfo);
    void Locate(Engine::Vector2 position);
    void Show();
    void Hide();
    void CheckForAction();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Vextan::PopUpUI
