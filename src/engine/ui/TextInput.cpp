/*
 * Edits one line of UTF-8 text by code point: a change decodes `m_Text`, works at `m_Caret` and
 * encodes the result. Typing, pasting, erasing and `SetText` end in `Changed`, which refreshes the
 * label before it tells listeners. `Refresh` picks the slice of text that keeps the caret inside
 * the field, and `LateUpdate` places the blinking caret relative to that slice. Focus goes through
 * the event system when there is one, otherwise straight to `OnSelect` and `OnDeselect`.
 */
#include "engine/ui/TextInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Utf8.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace Engine {

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

} // namespace

void TextInput::Awake() {
    Selectable::Awake();
    if (!textComponent) textComponent = gameObject().GetComponentInChildren<Text>(true);
    if (textComponent) {
        // Typed tags must show as written: hidden markup would put the label's `caretX` out of
        // step with `m_Caret`. The caret is placed by x alone, so the text also has to stay on one
        // line.
        textComponent->richText = false;
        textComponent->wrap = false;
    }
    m_NeedsRefresh = true;
}

// `current` is the text including characters accepted so far, `at` the insertion point. In an
// integer field holding "12" a minus passes at 0 and is refused at 1.
bool TextInput::Accepts(char32_t c, const std::u32string& current, std::size_t at) const {
    if (c < 0x20 || c == 0x7F) return false; // one line: no breaks, no control characters
    switch (contentType) {
    case ContentType::Standard:
    case ContentType::Password:
    case ContentType::Name:
        return true;
    case ContentType::Alphanumeric:
        return IsAsciiAlnum(c);
    case ContentType::IntegerNumber:
    case ContentType::Pin:
        return (c >= U'0' && c <= U'9') ||
               (c == U'-' && at == 0 && current.find(U'-') == std::u32string::npos &&
                contentType != ContentType::Pin);
    case ContentType::DecimalNumber:
        return (c >= U'0' && c <= U'9') || (c == U'.' && current.find(U'.') == std::u32string::npos) ||
               (c == U'-' && at == 0 && current.find(U'-') == std::u32string::npos);
    case ContentType::EmailAddress:
        return IsAsciiAlnum(c) ||
               std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) != std::u32string_view::npos;
    }
    return false;
}

// Takes the value as it is, without `Accepts` or `characterLimit`. Setting the same text again
// raises no event, which also stops a listener that sets the text it was just given.
void TextInput::SetText(const std::string& value) {
    if (value == m_Text) return;
    m_Text = value;
    m_Caret = std::min(m_Caret, Utf8::Decode(m_Text).size());
    Changed();
}

void TextInput::SetCaretPosition(std::size_t position) {
    m_Caret = std::min(position, Utf8::Decode(m_Text).size());
    // A negative start makes the next `LateUpdate` begin the blink afresh, so the caret is lit
    // right after a move.
    m_BlinkStart = -1;
}

void TextInput::Changed() {
    m_BlinkStart = -1;
    Refresh();
    onValueChanged.Invoke(m_Text);
}

// Needs `m_Caret` to lie within the text. Refused characters are skipped and the rest still go in,
// so pasting "1a2" into an empty integer field gives "12", with a single change event.
void TextInput::Insert(const std::string& utf8) {
    std::u32string cur = Utf8::Decode(m_Text);
    bool changed = false;
    for (char32_t c : Utf8::Decode(utf8)) {
        if (characterLimit > 0 && cur.size() >= static_cast<std::size_t>(characterLimit)) break;
        if (!Accepts(c, cur, m_Caret)) continue;
        cur.insert(cur.begin() + static_cast<std::ptrdiff_t>(m_Caret), c);
        ++m_Caret;
        changed = true;
    }
    if (!changed) return;
    m_Text = Utf8::Encode(cur);
    Changed();
}

void TextInput::ProcessText(const std::string& typed) {
    if (!m_Focused || !IsInteractable() || typed.empty()) return;
    Insert(typed);
}

void TextInput::ProcessKey(Key key) {
    if (!m_Focused || !IsInteractable()) return;
    std::u32string cur = Utf8::Decode(m_Text);
    m_Caret = std::min(m_Caret, cur.size());
    switch (key) {
    case Key::Backspace:
        if (m_Caret > 0) {
            cur.erase(m_Caret - 1, 1);
            --m_Caret;
            m_Text = Utf8::Encode(cur);
            Changed();
        }
        break;
    case Key::Delete:
        if (m_Caret < cur.size()) {
            cur.erase(m_Caret, 1);
            m_Text = Utf8::Encode(cur);
            Changed();
        }
        break;
    case Key::Left:
        if (m_Caret > 0) --m_Caret;
        m_BlinkStart = -1;
        break;
    case Key::Right:
        if (m_Caret < cur.size()) ++m_Caret;
        m_BlinkStart = -1;
        break;
    case Key::Home:
        m_Caret = 0;
        m_BlinkStart = -1;
        break;
    case Key::End:
        m_Caret = cur.size();
        m_BlinkStart = -1;
        break;
    case Key::Paste:
        Insert(Input::Current().clipboard);
        break;
    case Key::Copy:
        // A masked field never hands its content to the clipboard.
        if (!IsMasked()) Input::Current().clipboard = m_Text;
        break;
    // Both keys end editing and keep the text; Escape does not bring back an earlier value.
    case Key::Enter:
    case Key::Escape:
        if (EventSystem* es = EventSystem::current())
            es->SetSelected(nullptr);
        else
            OnDeselect();
        break;
    default:
        break;
    }
}

void TextInput::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    if (!m_Focused) m_Caret = Utf8::Decode(m_Text).size();
}

void TextInput::ActivateInputField() {
    if (EventSystem* es = EventSystem::current())
        es->SetSelected(this);
    else
        OnSelect();
}

void TextInput::DeactivateInputField() {
    if (EventSystem* es = EventSystem::current(); es && es->selected() == this)
        es->SetSelected(nullptr);
    else if (m_Focused)
        OnDeselect();
}

void TextInput::OnDeselect() {
    // A second call, such as `OnDisable` after Enter, must not raise `onEndEdit` again. The flag
    // drops before the event, so a listener may deactivate the field without looping.
    if (!m_Focused) return;
    m_Focused = false;
    onEndEdit.Invoke(m_Text);
}

void TextInput::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
    if (m_CaretImage) m_CaretImage->SetEnabled(false);
}

std::string TextInput::DisplayText() const {
    if (!IsMasked()) return m_Text;
    // One star per code point, not per byte, so caret indices fit the masked text too.
    return std::string(Utf8::Decode(m_Text).size(), '*');
}

void TextInput::Refresh() {
    if (!textComponent) return;
    std::u32string shown = Utf8::Decode(DisplayText());
    m_Caret = std::min(m_Caret, shown.size());
    // Keep the caret in view: the shown slice starts no later than the caret and ends with it
    // when the text is wider than the field.
    auto& textRect = textComponent->rectTransform();
    float width = textRect.size().x;
    if (m_ShownFrom > m_Caret) m_ShownFrom = m_Caret;
    if (m_ShownFrom > shown.size()) m_ShownFrom = 0;
    float scale = textRect.rootCanvas() ? textRect.rootCanvas()->pixelScale() : 1;
    auto widthOf = [&](std::size_t from, std::size_t to) {
        return Text::MeasureWidth(shown.substr(from, to - from), textComponent->fontSize,
                                  textComponent->fontStyle, scale);
    };
    // With glyphs 10 wide, a field of 50 and the caret after 8 of them, the first loop moves the
    // start from 0 to 3. Once the text is deleted down to 6, the second pulls it back to 1 to fill
    // the freed room. Without a width the first loop would push the start right up to the caret,
    // hence the test.
    if (width > 0) {
        while (m_ShownFrom < m_Caret && widthOf(m_ShownFrom, m_Caret) > width)
            ++m_ShownFrom;
        while (m_ShownFrom > 0 && widthOf(m_ShownFrom - 1, shown.size()) <= width)
            --m_ShownFrom;
    }
    textComponent->SetText(Utf8::Encode(shown.substr(m_ShownFrom)));
    m_NeedsRefresh = false;
}

void TextInput::LateUpdate() {
    Selectable::LateUpdate();
    if (!textComponent) return;
    if (m_NeedsRefresh) Refresh();
    if (placeholder) placeholder->SetEnabled(m_Text.empty());

    if (!m_CaretImage) {
        auto* caretObject = GameObject::Create("Caret", &textComponent->gameObject());
        auto* rt = caretObject->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 1};
        rt->pivot = {0, 0.5f};
        rt->sizeDelta = {3, -8};
        auto* img = caretObject->AddComponent<Image>();
        img->raycastTarget = false;
        m_CaretImage = img;
    }
    if (m_BlinkStart < 0) m_BlinkStart = Time::unscaledTime();
    // Lit for the first half of each second: a blink started at 10.0 shows at 10.3, is dark at
    // 10.7 and returns at 11.0.
    bool on = m_Focused && IsInteractable() && std::fmod(Time::unscaledTime() - m_BlinkStart, 1.0) < 0.5;
    m_CaretImage->color = caretColor;
    m_CaretImage->SetEnabled(on);
    if (!on) return;
    Canvas* canvas = textComponent->rectTransform().rootCanvas();
    Rect local = textComponent->rectTransform().rect();
    const Text::Layout& layout = textComponent->LayoutIn(local, canvas ? canvas->pixelScale() : 1);
    // `caretX` counts from the start of the slice: caret 8 with the slice starting at 3 reads
    // entry 5.
    std::size_t index = m_Caret >= m_ShownFrom ? m_Caret - m_ShownFrom : 0;
    float x = index < layout.caretX.size() ? layout.caretX[index] : local.x;
    // `x` is in the label's own space, while the caret is anchored to the label's left edge:
    // `local.x` of -100 and `x` of -60 give an offset of 40.
    if (auto* rt = m_CaretImage->GetComponent<RectTransform>()) rt->anchoredPosition = {x - local.x, 0};
}

} // namespace Engine
