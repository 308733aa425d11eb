/*
 * Turns the frame's input state into calls on widgets. Update first brings the layout up to date,
 * so the raycast meets current rectangles, then handles the pointer and after it the keyboard; a
 * press can therefore move the focus before typed text is delivered. Pointer events climb from the
 * hit object to the nearest component accepting that kind, and the press and click targets are
 * kept until release.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextInput.h"

namespace Engine {

void EventSystem::Ensure() {
    if (s_Current || !Engine::Instance()) return;
    auto* object = GameObject::Create("EventSystem");
    DontDestroyOnLoad(object);
    object->AddComponent<EventSystem>();
}

void EventSystem::Awake() {
    // A second instance removes itself and leaves the first in charge; the checks in Update and
    // LateUpdate keep it from routing input meanwhile.
    if (s_Current && s_Current.Get() != this) {
        Destroy(this);
        return;
    }
    s_Current = this;
}

void EventSystem::OnDestroy() {
    if (s_Current.Get() == this) s_Current.Reset();
}

GameObject* EventSystem::ObjectUnder(Vector2 screenPixels) {
    Graphic* g = Canvas::RaycastAll(screenPixels);
    return g ? &g->gameObject() : nullptr;
}

// Tries an object's components in order before going to its parent, so the first one accepting the
// kind wins. The handler is paired with a reference to its component, which Target::Get tests
// before handing the pointer out.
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
    // Stored before the callbacks run, so code in OnDeselect or OnSelect that asks for the
    // selection gets the new one.
    m_Selected = selectable;
    if (previous) previous->OnDeselect();
    if (selectable) selectable->OnSelect();
}

void EventSystem::Update() {
    if (s_Current.Get() != this) return;
    Canvas::LayoutAll();
    ProcessPointer();
    ProcessKeyboard();
}

void EventSystem::LateUpdate() {
    if (s_Current.Get() != this) return;
    Canvas::LayoutAll();
}

void EventSystem::ProcessPointer() {
    Vector2 pos{Input::mousePosition.x, Input::mousePosition.y};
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
    // Compares handlers, not hit objects: moving between two children that share a handler sends
    // no exit or enter.
    if (enter.component.Get() != m_Enter.component.Get()) {
        if (auto* h = m_Enter.Get()) h->OnPointerExit(e);
        m_Enter = enter;
        if (auto* h = m_Enter.Get()) h->OnPointerEnter(e);
    }

    for (int b = 0; b < 3; ++b) {
        e.button = static_cast<PointerEvent::Button>(b);
        if (Input::buttonDown[b]) {
            m_PressPosition = m_LastPosition = pos;
            e.pressPosition = pos;
            m_Press[b] = FindHandler(hit, PointerHandler::Down);
            m_Click[b] = FindHandler(hit, PointerHandler::Click);
            if (b == 0) {
                Selectable* focus = nullptr;
                // The nearest enabled, focusable, interactable Selectable takes the focus; with
                // none, as for a press on empty space, the null clears it.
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
        if (b == 0 && Input::buttonHeld[0] && m_Drag.Get()) {
            e.pressPosition = m_PressPosition;
            e.delta = pos - m_LastPosition;
            // With a threshold of 10, a press at (100, 100) and a move to (106, 108) covers
            // exactly 10 and starts the drag. The delta becomes (6, 8), the whole way from the
            // press, so the movement made below the threshold is not lost.
            if (!m_Dragging && (pos - m_PressPosition).Length() >= dragThreshold) {
                m_Dragging = true;
                e.delta = pos - m_PressPosition;
                if (auto* h = FindHandler(hit, PointerHandler::BeginDrag).Get()) h->OnBeginDrag(e);
            }
            if (m_Dragging && (e.delta.x != 0 || e.delta.y != 0)) m_Drag.Get()->OnDrag(e);
            m_LastPosition = pos;
        }
        if (Input::buttonUp[b]) {
            e.pressPosition = m_PressPosition;
            if (auto* h = m_Press[b].Get()) h->OnPointerUp(e);
            // A drag is not a click; nor is a release over something else.
            Target clickHere = FindHandler(hit, PointerHandler::Click);
            // Read before the reset below; dragging belongs to button 0, so the other buttons can
            // still click during a drag.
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
    if (Input::wheelDelta != 0) {
        e.scrollDelta = Input::wheelDelta;
        if (auto* h = FindHandler(hit, PointerHandler::Scroll).Get()) h->OnScroll(e);
    }
}

void EventSystem::ProcessKeyboard() {
    auto* input = dynamic_cast<TextInput*>(m_Selected.Get());
    if (!input) return;
    // A field switched off while focused loses the focus before text or keys reach it.
    if (!input->IsActiveAndEnabled()) {
        SetSelected(nullptr);
        return;
    }
    if (!Input::textEntered.empty()) input->ProcessText(Input::textEntered);
    for (Key k : Input::keysPressed)
        input->ProcessKey(k);
}

} // namespace Engine
