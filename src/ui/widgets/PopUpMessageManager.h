#pragma once

#include "engine/core/SingleInstance.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "ui/widgets/PopUpMessage.h"

#include <deque>

namespace Vextan::PopUpUI {

// Shows queued messages one at a time, in queue order, in one modal box that lives for the
// whole run. At most one message is taken from the queue per frame, and only after the one
// on screen was closed. The queue and the message on screen belong to the running engine, so
// the next engine starts with none; without a running engine they throw `std::logic_error`.
class PopUpMessageManager : public Engine::Component {
public:
    static std::deque<PopUpMessagePtr>& messagesQueue();
    static PopUpMessagePtr& currentMessage();
    // The running engine's one, or null.
    static PopUpMessageManager* Instance() { return Engine::SingleInstance<PopUpMessageManager>::Current(); }

    Engine::Ref<Engine::GameObject> popUpObject;
    Engine::Ref<Engine::Text> messageText;
    Engine::Ref<Engine::Text> acceptButtonText;
    Engine::Ref<Engine::Image> bgImage;
    Engine::Ref<Engine::Button> acceptButton;
    Engine::Ref<Engine::Button> closeButton;
    Engine::Ref<Engine::TextInput> inputField;

    bool showNextMessage = true;
    PopUpMessage::CallBack closeCallBack;
    PopUpMessage::CallBack acceptCallBack;
    PopUpMessage::InputCallBack acceptDialogueInputCallBack;

    static void AddMessage(PopUpMessagePtr message);
    static void HideMessage(const PopUpMessagePtr& message);
    static void UpdateMessage(const PopUpMessagePtr& message);

    void ShowMessage(const PopUpMessagePtr& message);
    void UpdateMessage(const std::string& message);
    void CloseMessage();
    void CloseButtonAtion();
    void AcceptButtonAction();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Queue;
    static Queue& Current();

    Engine::Subscription m_AcceptListener, m_CloseListener;
};

} // namespace Vextan::PopUpUI
