#pragma once

namespace Engine {

// The display as the app sees it. The window back end writes the size and applies the
// sleep setting (SDL's screen saver switch on the desktop). Each engine has its own, which
// `Current()` reaches; used with no engine running it throws.
struct Screen {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    int width = 1080;
    int height = 1920;
    int sleepTimeout = SystemSetting;

    static Screen& Current();
};

} // namespace Engine
