#pragma once

namespace Engine {
class GameObject;
}

namespace Zentrel::Framework::UI {

// The app-wide widgets that survive every scene change: the message pop-up queue, the button
// window, the loading overlay and the on-screen log, each on its own canvas (overlay below
// the pop-ups, so an error can show over a running request). The start-up scene's builder
// calls `CreateAppWidgets` once.
class AppWidgets {
public:
    static constexpr int LoadingSortingOrder = 90;
    static constexpr int PopUpSortingOrder = 100;
    static constexpr int WindowSortingOrder = 110;
    static constexpr int DebugSortingOrder = 120;

    static void CreateAppWidgets();

    static Engine::GameObject* CreatePopUpCanvas();
    static Engine::GameObject* CreateButtonWindowCanvas();
    static Engine::GameObject* CreateLoadingCanvas();
    static Engine::GameObject* CreateDebugCanvas();
};

} // namespace Zentrel::Framework::UI
