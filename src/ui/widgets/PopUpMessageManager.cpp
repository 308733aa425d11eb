/*
 * Feeds one modal box from a queue. AddMessage only appends; Update takes the front message when
 * `showNextMessage` is set, and ShowMessage copies its texts and callbacks into the box. Either
 * button runs its callback and then CloseMessage, which sets the flag again so that a later Update
 * can show the next one.
 */
#include "ui/widgets/PopUpMessageManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Vextan::PopUpUI {

struct PopUpMessageManager::Queue {
    std::deque<PopUpMessagePtr> waiting;
    PopUpMessagePtr current;
};

PopUpMessageManager::Queue& PopUpMessageManager::Current() {
    return Engine::Engine::RunningState<Queue>("PopUpMessageManager");
}

std::deque<PopUpMessagePtr>& PopUpMessageManager::messagesQueue() {
    return Current().waiting;
}

PopUpMessagePtr& PopUpMessageManager::currentMessage() {
    return Current().current;
}

void PopUpMessageManager::AddMessage(PopUpMessagePtr message) {
    if (message) messagesQueue().push_back(std::move(message));
}

void PopUpMessageManager::HideMessage(const PopUpMessagePtr& message) {
    // Compares pointers, so it acts only on the message on screen. The box closes without running
    // the message's callbacks.
    if (Instance() && message && currentMessage() == message) Instance()->CloseMessage();
}

void PopUpMessageManager::UpdateMessage(const PopUpMessagePtr& message) {
    // A waiting message needs nothing here, as ShowMessage reads its text when its turn comes.
    if (Instance() && message && currentMessage() == message) Instance()->UpdateMessage(message->Message);
}

void PopUpMessageManager::Awake() {
    if (!Engine::SingleInstance<PopUpMessageManager>::Claim(this)) return;
    if (acceptButton) m_AcceptListener = acceptButton->onClick.Listen([this] { AcceptButtonAction(); });
    if (closeButton) m_CloseListener = closeButton->onClick.Listen([this] { CloseButtonAtion(); });
    CloseMessage();
    Engine::DontDestroyOnLoad(&gameObject());
}

void PopUpMessageManager::OnDestroy() {
    // Both listeners capture `this`, so they must not outlive the component.
    m_AcceptListener.Reset();
    m_CloseListener.Reset();
    Engine::SingleInstance<PopUpMessageManager>::Release(this);
}

void PopUpMessageManager::Update() {
    // An instance that lost the claim must not drain the shared queue.
    if (Instance() != this) return;
    if (!messagesQueue().empty() && showNextMessage) {
        showNextMessage = false;
        // Copied before the pop, which destroys the queue's own pointer.
        PopUpMessagePtr next = messagesQueue().front();
        messagesQueue().pop_front();
        ShowMessage(next);
    }
}

void PopUpMessageManager::ShowMessage(const PopUpMessagePtr& message) {
    currentMessage() = message;
    if (inputField) {
        inputField->SetText("");
        inputField->contentType = message->InputFiledContentType;
        inputField->gameObject().SetActive(message->IsInputDialogue());
    }
    if (closeButton) closeButton->gameObject().SetActive(!message->HideCloseButton);
    UpdateMessage(message->Message);
    if (acceptButtonText && !message->AcceptButtonText.empty())
        acceptButtonText->SetText(message->AcceptButtonText);
    closeCallBack = message->CloseCallBack;
    acceptCallBack = message->AcceptCallBack;
    acceptDialogueInputCallBack = message->AcceptDialogueInputCallBack;
    // A message with neither accept callback offers no accept button.
    if (acceptButton) acceptButton->gameObject().SetActive(acceptCallBack || acceptDialogueInputCallBack);
    if (bgImage) {
        bgImage->sprite = message->BGSprite;
        bgImage->SetEnabled(message->BGSprite != nullptr);
    }
    if (popUpObject) popUpObject->SetActive(true);
}

void PopUpMessageManager::UpdateMessage(const std::string& message) {
    if (messageText) messageText->SetText(message);
}

void PopUpMessageManager::CloseMessage() {
    if (popUpObject) popUpObject->SetActive(false);
    currentMessage().reset();
    // Without this Update would never take another message, so every way of closing the box has to
    // pass through here.
    showNextMessage = true;
}

void PopUpMessageManager::CloseButtonAtion() {
    if (closeCallBack) {
        // Moved out and cleared before the call, so the callback runs at most once even if it
        // leads back here. A follow-up it queues with AddMessage waits for an Update after the box
        // has closed.
        auto callback = std::move(closeCallBack);
        closeCallBack = nullptr;
        callback();
    }
    CloseMessage();
}

void PopUpMessageManager::AcceptButtonAction() {
    // A visible input field decides the branch: its text goes to the input callback, and a plain
    // accept callback is not run even if set.
    if (inputField && inputField->gameObject().IsActiveInHierarchy()) {
        if (acceptDialogueInputCallBack) {
            auto callback = std::move(acceptDialogueInputCallBack);
            acceptDialogueInputCallBack = nullptr;
            callback(inputField->text());
        }
    } else if (acceptCallBack) {
        auto callback = std::move(acceptCallBack);
        acceptCallBack = nullptr;
        callback();
    }
    CloseMessage();
}

} // namespace Vextan::PopUpUI
