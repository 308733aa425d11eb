#pragma once

#include "engine/core/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

#include <string>

namespace Engine {

// A one-line text field. It takes focus on a click; while focused it receives typed text and
// editing keys (backspace, delete, arrows, home, end, paste, enter to finish). `onValueChanged`
// runs on every change of the text, typed or set by code.
class TextInput : public Selectable {
public:
    enum class ContentType {
        Standard,
        Alphanumeric,
        IntegerNumber,
        DecimalNumber,
        Name,
        EmailAddress,
        Password,
        Pin
    };

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // code points; 0 is no limit
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Color caretColor{0.1f, 0.1f, 0.1f, 1};

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return m_Text; }
    void SetText(const std::string& value);
    std::size_t caretPosition() const { return m_Caret; }
    void SetCaretPosition(std::size_t position);
    bool IsFocused() const { return m_Focused; }
    bool IsMasked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }

    void ActivateInputField();
    void DeactivateInputField();
    // Typed text and keys of this frame; the event system calls these for the focused field.
    void ProcessText(const std::string& typed);
    void ProcessKey(Key key);
    // The text as the field shows it (masked for passwords).
    std::string DisplayText() const;

    unsigned AcceptedPointerEvents() const override { return Selectable::AcceptedPointerEvents() | Click; }
    void OnPointerClick(const PointerEvent& e) override;
    bool CanTakeFocus() const override { return true; }
    void OnSelect() override {
        m_Focused = true;
        m_BlinkStart = -1;
    }
    void OnDeselect() override;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool Accepts(char32_t c, const std::u32string& current, std::size_t at) const;
    void Insert(const std::string& utf8);
    void Changed();
    void Refresh();

    std::string m_Text;
    std::size_t m_Caret = 0;     // code points
    std::size_t m_ShownFrom = 0; // first code point shown when the text is wider than the field
    bool m_Focused = false;
    bool m_NeedsRefresh = true;
    double m_BlinkStart = -1;
    Ref<Image> m_CaretImage;
};

} // namespace Engine
