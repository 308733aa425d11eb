#pragma once

#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Engine;

// The window, its renderer and their place in the frame: the window's events are pumped in
// the device step, and every active canvas is laid out and drawn in the render step, then
// the frame is shown. Screenshots read the frame just drawn.
class Display {
public:
    // Fails, saying why, when no window or GL context can be had.
    static Result<std::unique_ptr<Display>> Open(Engine& engine, const WindowOptions& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The running engine's display, or null.
    static Display* current();

    Window& window() { return *m_Window; }
    Renderer& renderer() { return m_Renderer; }

    // Lays out and draws all canvases into the back buffer, without showing it.
    void RenderFrame();
    // Draws a fresh frame and writes it as a PNG.
    Result<void> SaveScreenshot(const std::string& path);
    // Taken right after the next frame is drawn.
    void RequestScreenshot(const std::string& path,
                           std::function<void(const Result<void>& written)> done = {});
    // With nobody to look at the window (a headless run), the frame step only lays the canvases
    // out, so pointer hits stay right, and draws a frame only when a screenshot asks for one.
    void SetDrawOnDemand(bool onDemand) { m_DrawOnDemand = onDemand; }

private:
    Display() = default;
    void RenderStep();

    Engine* m_Engine = nullptr;
    std::unique_ptr<Window> m_Window;
    Renderer m_Renderer;
    std::vector<DrawList> m_Lists;
    int m_PumpId = 0, m_RenderId = 0;
    bool m_DrawOnDemand = false;
    struct Request {
        std::string path;
        std::function<void(const Result<void>&)> done;
    };
    std::vector<Request> m_Requests;
};

} // namespace Engine
