#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerHandler.h"

#include <array>

namespace Engine {

class GameObject;
class Selectable;

// Routes `Input` to widgets each frame: the pointer goes to the top-most graphic under it
// that catches rays (see `Canvas::Raycast`) and from there to the nearest handler above it; a
// click is a press and a release over the same handler; a press moves the focus to the text
// input under it (or clears it); typed text and keys go to the focused input. Tab and Shift-Tab
// move the focus through the text inputs a finger could reach, in reading order; Enter and
// Escape press the reachable button that has the key as its shortcut. It asks the
// canvases for their layout before routing and again after LateUpdate (a canvas lays out only
// when something changed). One lives in the objects that survive scene changes, made with
// the first canvas.
class EventSystem : public Component {
public:
    static EventSystem* current() { return SingleInstance<EventSystem>::Current(); }
    static void Ensure();

    float dragThreshold = 10; // pixels

    Selectable* selected() const { return m_Selected.Get(); }
    void SetSelected(Selectable* selectable);
    GameObject* hovered() const { return m_Hovered.Get(); }
    // What the pointer would hit at a window pixel (null: nothing that catches rays).
    static GameObject* ObjectUnder(Vector2 screenPixels);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Target {
        Ref<Component> component;
        PointerHandler* handler = nullptr;
        PointerHandler* Get() const { return component ? handler : nullptr; }
    };
    static Target FindHandler(GameObject* from, PointerHandler::Kind kind);
    void ProcessPointer();
    void ProcessKeyboard();
    void MoveFocus(bool forward);
    void PressShortcut(Key key);
    // Shown, and what a finger on its centre would touch (nothing lies over it).
    static bool Reachable(const Component& widget);

    Ref<Selectable> m_Selected;
    Ref<GameObject> m_Hovered;
    Target m_Enter;
    std::array<Target, 3> m_Press{}, m_Click{};
    Target m_Drag;
    bool m_Dragging = false;
    Vector2 m_PressPosition{}, m_LastPosition{};
};

} // namespace Engine
