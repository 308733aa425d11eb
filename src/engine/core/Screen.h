#pragma once

namespace Engine {

// The display as the app sees it. The window back end writes the size and applies the
// sleep setting (SDL's screen saver switch on the desktop).
struct Screen {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static inline int width = 1080;
    static inline int height = 1920;
    static inline int sleepTimeout = SystemSetting;
};

} // namespace Engine
