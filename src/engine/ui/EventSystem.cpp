/*
 * Turns the frame's raw input into calls on widgets. Update brings the layout up to date first,
 * because every hit test depends on current rectangles, then handles the pointer and after it the
 * keyboard, so a click that moves the focus decides where this frame's typing goes. Pointer
 * targets are found by climbing from the hit object; those for press, click and drag are kept from
 * the press until the release, the hover target until it changes. Both halves share the selection,
 * which changes through SetSelected.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/render/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

void EventSystem::Ensure() {
    if (current() || !Engine::Instance()) return;
    auto* object = GameObject::Create("EventSystem");
    DontDestroyOnLoad(object);
    object->AddComponent<EventSystem>();
}

void EventSystem::Awake() {
    // A second one removes only itself, not the object it was added to.
    if (current() && current() != this) {
        Destroy(this);
        return;
    }
    SingleInstance<EventSystem>::Claim(this);
}

void EventSystem::OnDestroy() {
    SingleInstance<EventSystem>::Release(this);
}

GameObject* EventSystem::ObjectUnder(Vector2 screenPixels) {
    Graphic* g = Canvas::RaycastAll(screenPixels);
    return g ? &g->gameObject() : nullptr;
}

// Climbs from `from` towards the root and returns the first enabled component that accepts this
// kind, so the nearest object wins and, within one object, the earlier component. The handler is
// paired with a Ref to its component, and Target::Get gives it out only while that Ref holds. A
// null `from` yields an empty target.
EventSystem::Target EventSystem::FindHandler(GameObject* from, PointerHandler::Kind kind) {
    for (GameObject* g = from; g; g = g->parent())
        for (auto& c : g->components()) {
            if (!c->IsEnabled() || c->IsMarkedForDestroy()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->AcceptedPointerEvents() & kind))
                return {Ref<Component>(c.get()), h};
        }
    return {};
}

void EventSystem::SetSelected(Selectable* selectable) {
    if (m_Selected.Get() == selectable) return;
    Ref<Selectable> previous = m_Selected;
    // The new selection is stored before either callback runs, so code in OnDeselect or OnSelect
    // that asks for selected() already sees it.
    m_Selected = selectable;
    if (previous) previous->OnDeselect();
    if (selectable) selectable->OnSelect();
}

void EventSystem::Update() {
    // A duplicate may still be updated before its Destroy takes effect; this check keeps it from
    // sending every event a second time.
    if (current() != this) return;
    Canvas::LayoutAll();
    ProcessPointer();
    ProcessKeyboard();
}

void EventSystem::LateUpdate() {
    if (current() != this) return;
    Canvas::LayoutAll();
}

void EventSystem::ProcessPointer() {
    Vector2 pos{Input::Current().mousePosition.x, Input::Current().mousePosition.y};
    Graphic* graphic = Canvas::RaycastAll(pos);
    GameObject* hit = graphic ? &graphic->gameObject() : nullptr;
    float scale = 1;
    if (graphic)
        if (Canvas* c = graphic->rectTransform().rootCanvas()) scale = c->scaleFactor();
    m_Hovered = hit;

    PointerEvent e;
    e.position = pos;
    e.hitObject = hit;
    e.canvasScale = scale;

    Target enter = FindHandler(hit, PointerHandler::Enter);
    // Handlers are compared, not graphics: moving from a button's label to its background sends no
    // exit and enter when both lead to the same handler.
    if (enter.component.Get() != m_Enter.component.Get()) {
        if (auto* h = m_Enter.Get()) h->OnPointerExit(e);
        m_Enter = enter;
        if (auto* h = m_Enter.Get()) h->OnPointerEnter(e);
    }

    // For each button the order is press, drag, release, so a press and release that arrive in the
    // same frame still make a full click.
    for (int b = 0; b < 3; ++b) {
        e.button = static_cast<PointerEvent::Button>(b);
        if (Input::Current().buttonDown[b]) {
            m_PressPosition = m_LastPosition = pos;
            e.pressPosition = pos;
            // Fixed at the press: the release is later sent to this same handler, wherever the
            // pointer has gone by then.
            m_Press[b] = FindHandler(hit, PointerHandler::Down);
            m_Click[b] = FindHandler(hit, PointerHandler::Click);
            if (b == 0) {
                // Stays null when nothing on the way up can take the focus, and SetSelected then
                // clears the selection.
                Selectable* focus = nullptr;
                for (GameObject* g = hit; g && !focus; g = g->parent())
                    for (auto* s : g->GetComponents<Selectable>())
                        if (s->IsEnabled() && s->CanTakeFocus() && s->IsInteractable()) {
                            focus = s;
                            break;
                        }
                SetSelected(focus);
                m_Drag = FindHandler(hit, PointerHandler::Drag);
                m_Dragging = false;
            }
            if (auto* h = m_Press[b].Get()) h->OnPointerDown(e);
        }
        if (b == 0 && Input::Current().buttonHeld[0] && m_Drag.Get()) {
            e.pressPosition = m_PressPosition;
            e.delta = pos - m_LastPosition;
            // The movement held back below the threshold is made up in the first drag event. With
            // a threshold of 10 and a press at (100, 100), moving to (104, 103) is 5 pixels and
            // sends nothing; moving on to (106, 108) is exactly 10, so the drag starts with a
            // delta of (6, 8) rather than the last step's (2, 5).
            if (!m_Dragging && (pos - m_PressPosition).Length() >= dragThreshold) {
                m_Dragging = true;
                e.delta = pos - m_PressPosition;
                if (auto* h = FindHandler(hit, PointerHandler::BeginDrag).Get()) h->OnBeginDrag(e);
            }
            // A pointer held still sends nothing. The handler is the one found at the press, so
            // the drag carries on after the pointer leaves it.
            if (m_Dragging && (e.delta.x != 0 || e.delta.y != 0)) m_Drag.Get()->OnDrag(e);
            m_LastPosition = pos;
        }
        if (Input::Current().buttonUp[b]) {
            e.pressPosition = m_PressPosition;
            if (auto* h = m_Press[b].Get()) h->OnPointerUp(e);
            // A drag is not a click; nor is a release over something else.
            Target clickHere = FindHandler(hit, PointerHandler::Click);
            // Only button 0 drags, so a drag in progress does not cancel a click of another
            // button.
            bool dragged = b == 0 && m_Dragging;
            if (!dragged && m_Click[b].Get() && clickHere.component.Get() == m_Click[b].component.Get())
                m_Click[b].Get()->OnPointerClick(e);
            if (b == 0 && m_Dragging)
                if (auto* h = m_Drag.Get()) h->OnEndDrag(e);
            if (b == 0) {
                m_Drag = {};
                m_Dragging = false;
            }
            m_Press[b] = {};
            m_Click[b] = {};
        }
    }
    if (Input::Current().wheelDelta != 0) {
        e.scrollDelta = Input::Current().wheelDelta;
        // Nothing is captured for the wheel: it goes to whatever lies under the pointer now.
        if (auto* h = FindHandler(hit, PointerHandler::Scroll).Get()) h->OnScroll(e);
    }
}

void EventSystem::ProcessKeyboard() {
    auto* input = dynamic_cast<TextInput*>(m_Selected.Get());
    // A field that was disabled or switched off while focused gives up the focus before any text
    // can reach it.
    if (input && !input->IsActiveAndEnabled()) {
        SetSelected(nullptr);
        input = nullptr;
    }
    if (input && !Input::Current().textEntered.empty()) input->ProcessText(Input::Current().textEntered);
    // A copy: a pressed button may run code that touches the frame's input.
    const std::vector<Key> keys = Input::Current().keysPressed;
    // The selection is read afresh for each key, since the key before may have moved it: with Tab
    // and Enter in one frame, Enter goes to the field that Tab arrived at.
    for (Key k : keys) {
        // The focused field first: Enter and Escape end its editing, then act on the form.
        if (auto* focused = dynamic_cast<TextInput*>(m_Selected.Get())) focused->ProcessKey(k);
        if (k == Key::Tab || k == Key::BackTab)
            MoveFocus(k == Key::Tab);
        else if (k == Key::Enter || k == Key::Escape)
            PressShortcut(k);
    }
}

// Projects the widget's centre into the window and casts it back through all canvases. The hit may
// be the widget or anything below it in the tree, so a button's own label does not count as
// covering it. Without a rectangle, a root canvas or a screen point the answer is false.
bool EventSystem::Reachable(const Component& widget) {
    if (!widget.IsActiveAndEnabled()) return false;
    auto* rect = widget.gameObject().GetComponent<RectTransform>();
    Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    if (!canvas) return false;
    auto point = canvas->ScreenPointOf(rect->canvasCenter());
    if (!point) return false;
    for (GameObject* g = ObjectUnder(*point); g; g = g->parent())
        if (g == &widget.gameObject()) return true;
    return false;
}

void EventSystem::MoveFocus(bool forward) {
    struct Field {
        TextInput* input;
        Vector2 at;
    };
    std::vector<Field> fields;
    for (auto* input : engine().FindObjectsOfType<TextInput>()) {
        if (!input->IsInteractable() || !Reachable(*input)) continue;
        auto* rect = input->gameObject().GetComponent<RectTransform>();
        // Reachable has just needed the rectangle, its root canvas and the screen point to answer
        // true, so they are used here without another check.
        fields.push_back({input, *rect->rootCanvas()->ScreenPointOf(rect->canvasCenter())});
    }
    if (fields.empty()) return;
    // Reading order: rows from the top (screen y grows upwards), then left to right.
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) {
        if (std::abs(a.at.y - b.at.y) > 1) return a.at.y > b.at.y;
        return a.at.x < b.at.x;
    });
    const auto n = static_cast<std::ptrdiff_t>(fields.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (fields[static_cast<std::size_t>(i)].input == m_Selected.Get()) at = i;
    // With nothing selected in the list, forward starts at the first field and backward at the
    // last. Otherwise the step wraps: of 4 fields, forward from 3 gives (3 + 1) % 4 = 0, and
    // backward from 0 gives (0 + 3) % 4 = 3. Adding n - 1 instead of subtracting 1 keeps the left
    // side of % from going negative.
    std::ptrdiff_t next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    TextInput* target = fields[static_cast<std::size_t>(next)].input;
    SetSelected(target);
    // Arriving by keyboard, the caret goes where typing continues.
    target->SetCaretPosition(Utf8::Decode(target->text()).size());
}

void EventSystem::PressShortcut(Key key) {
    // Whatever covers a screen (a pop-up, a sheet) covers its buttons too, so mostly one is left;
    // where two are, the scene's own comes before a survivor's that stays above it.
    for (auto* button : engine().FindObjectsOfType<Button>())
        // A locked one is pressed too: it refuses, and its form may say why.
        if (button->shortcut == key && Reachable(*button)) {
            // One key press acts on one button at most.
            button->Press();
            return;
        }
}

} // namespace Engine
