#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/TextInput.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>

namespace Vextan::PopUpUI {

// One message for the modal box. Shared by the caller (who may hide or change it later) and
// the queue; create it with std::make_shared and queue it with ShowMessage().
class PopUpMessage : public std::enable_shared_from_this<PopUpMessage> {
public:
    using CallBack = std::function<void()>;
    using InputCallBack = std::function<void(const std::string&)>;
    using ContentType = Engine::TextInput::ContentType;

    PopUpMessage(std::string message, InputCallBack acceptDialogueInputCallBack,
                 ContentType inputFiledContentType);
    explicit PopUpMessage(std::string message) : Message(std::move(message)) {}
    // Only a real bool selects this one, so a lambda never turns into "hide the close button".
    template <typename B>
    requires std::same_as<B, bool> PopUpMessage(std::string message, B hideCloseButton)
        : Message(std::move(message)), HideCloseButton(hideCloseButton) {}
    PopUpMessage(std::string message, CallBack closeCallBack);
    PopUpMessage(std::string message, CallBack closeCallBack, CallBack acceptCallBack);
    PopUpMessage(std::string message, std::string acceptButtonText, CallBack closeCallBack,
                 CallBack acceptCallBack);

    CallBack CloseCallBack;
    CallBack AcceptCallBack;
    std::string Message;
    std::string AcceptButtonText; // empty: the label stays as it is
    Engine::SpritePtr BGSprite;
    bool HideCloseButton = false;
    InputCallBack AcceptDialogueInputCallBack;
    ContentType InputFiledContentType = ContentType::Standard;

    bool IsInputDialogue() const { return static_cast<bool>(AcceptDialogueInputCallBack); }

    void setMessage(std::string message, std::string acceptButtonText, CallBack closeCallBack,
                    CallBack acceptCallBack, InputCallBack acceptDialogueInputCallBack = {},
                    bool hideCloseButton = false);

    std::shared_ptr<PopUpMessage> ShowMessage();
    void HideMessage();
    void UpdateMessage(std::string message);
};

using PopUpMessagePtr = std::shared_ptr<PopUpMessage>;

} // namespace Vextan::PopUpUI
