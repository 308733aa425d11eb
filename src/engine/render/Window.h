#pragma once

#include "engine/core/Result.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Engine {

struct WindowOptions {
    std::string title; // empty: the app's name
    int width = 540;   // half the portrait reference resolution fits most desktops
    int height = 960;
    // Offscreen rendering through SDL's "offscreen" video driver and EGL; also chosen when no
    // display is reachable.
    bool headless = false;
};

// The SDL window with its OpenGL ES 3.0 context, and the event pump that feeds `Input`,
// `Screen` and the engine's quit request. Pointer positions are written in drawable pixels
// with the origin at the bottom-left, as `Input` documents.
class Window {
public:
    // Fails, saying why, when SDL or the GL context cannot start.
    static Result<std::unique_ptr<Window>> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void PumpEvents();
    void MakeCurrent();
    void Swap();

    int drawableWidth() const { return m_DrawableWidth; }
    int drawableHeight() const { return m_DrawableHeight; }
    bool IsHeadless() const { return m_Headless; }
    const std::string& driverName() const { return m_Driver; }
    const std::string& glVersion() const { return m_GlVersion; }

private:
    Window() = default;
    void RefreshSize();
    void HandleKey(int sym, int mod);

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    int m_DrawableWidth = 0, m_DrawableHeight = 0;
    bool m_Headless = false;
    std::string m_Driver;
    std::string m_GlVersion;
};

} // namespace Engine
