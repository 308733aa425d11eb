/*
 * Fills in a pop-up's text, label and callbacks, and passes the message to the manager as a shared
 * pointer to itself. ShowMessage only queues it, while HideMessage and UpdateMessage reach the box
 * only if this message is the one on screen.
 */
#include "ui/widgets/PopUpMessage.h"

#include "ui/widgets/PopUpMessageManager.h"

namespace Vextan::PopUpUI {

PopUpMessage::PopUpMessage(std::string message, InputCallBack input, ContentType type)
    : Message(std::move(message)), AcceptDialogueInputCallBack(std::move(input)),
      InputFiledContentType(type) {}

PopUpMessage::PopUpMessage(std::string message, CallBack closeCallBack)
    : CloseCallBack(std::move(closeCallBack)), Message(std::move(message)) {}

PopUpMessage::PopUpMessage(std::string message, CallBack closeCallBack, CallBack acceptCallBack)
    : CloseCallBack(std::move(closeCallBack)), AcceptCallBack(std::move(acceptCallBack)),
      Message(std::move(message)) {}

PopUpMessage::PopUpMessage(std::string message, std::string acceptButtonText, CallBack closeCallBack,
                           CallBack acceptCallBack)
    : CloseCallBack(std::move(closeCallBack)), AcceptCallBack(std::move(acceptCallBack)),
      Message(std::move(message)), AcceptButtonText(std::move(acceptButtonText)) {}

// Leaves the input content type as it was and drops the background sprite, so set a sprite after
// this call. If the message is already on screen, the box keeps the callbacks it copied when it
// opened.
void PopUpMessage::setMessage(std::string message, std::string acceptButtonText, CallBack closeCallBack,
                              CallBack acceptCallBack, InputCallBack acceptDialogueInputCallBack,
                              bool hideCloseButton) {
    Message = std::move(message);
    AcceptButtonText = std::move(acceptButtonText);
    CloseCallBack = std::move(closeCallBack);
    AcceptCallBack = std::move(acceptCallBack);
    AcceptDialogueInputCallBack = std::move(acceptDialogueInputCallBack);
    HideCloseButton = hideCloseButton;
    BGSprite.reset();
}

std::shared_ptr<PopUpMessage> PopUpMessage::ShowMessage() {
    // Throws `std::bad_weak_ptr` if no shared_ptr owns the message, as for one made on the stack.
    auto self = shared_from_this();
    PopUpMessageManager::AddMessage(self);
    return self;
}

void PopUpMessage::HideMessage() {
    PopUpMessageManager::HideMessage(shared_from_this());
}

void PopUpMessage::UpdateMessage(std::string message) {
    // Stored before the call, so a message still waiting shows the new text when its turn comes.
    Message = std::move(message);
    PopUpMessageManager::UpdateMessage(shared_from_this());
}

} // namespace Vextan::PopUpUI
