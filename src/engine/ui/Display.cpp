/*
 * Ties a window and its renderer to the engine's loop. Open registers one callback that pumps
 * window events and one that draws, then records the display in the engine's state, where
 * current() looks it up; the destructor takes all three back. RenderStep and SaveScreenshot share
 * RenderFrame, and queued screenshots are read after drawing and before Swap.
 */
#include "engine/ui/Display.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PngWriter.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {

struct OpenDisplay {
    Display* display = nullptr;
};

} // namespace

Display* Display::current() {
    const OpenDisplay* open = Engine::RunningStateOrNull<OpenDisplay>();
    return open ? open->display : nullptr;
}

Result<std::unique_ptr<Display>> Display::Open(Engine& engine, const WindowOptions& options) {
    std::unique_ptr<Display> d(new Display());
    auto window = Window::Create(options);
    if (!window) return Failure{window.error()};
    d->m_Window = std::move(window).value();
    if (auto initialised = d->m_Renderer.Initialise(); !initialised) return Failure{initialised.error()};
    // Set only once both steps that can fail are done: after an earlier failure m_Engine is still
    // null, so the destructor has nothing to unregister.
    d->m_Engine = &engine;
    Display* raw = d.get();
    d->m_PumpId = engine.AddPump([raw] { raw->m_Window->PumpEvents(); });
    d->m_RenderId = engine.AddRenderStep([raw] { raw->RenderStep(); });
    engine.state().GetOrMake<OpenDisplay>().display = raw;
    return d;
}

Display::~Display() {
    // The stored pointer is followed only while that engine is still the running one.
    if (m_Engine && Engine::Instance() == m_Engine) {
        m_Engine->RemovePump(m_PumpId);
        m_Engine->RemoveRenderStep(m_RenderId);
        // A display opened later may have taken this entry, so it is cleared only when it still
        // names this one.
        if (auto& open = m_Engine->state().GetOrMake<OpenDisplay>(); open.display == this)
            open.display = nullptr;
    }
}

void Display::RenderFrame() {
    m_Window->MakeCurrent();
    Canvas::LayoutAll();
    auto lists = Canvas::BuildAllDrawLists(m_Lists);
    m_Renderer.Render(lists, m_Window->drawableWidth(), m_Window->drawableHeight());
}

void Display::RenderStep() {
    if (m_DrawOnDemand && m_Requests.empty()) {
        m_Window->MakeCurrent();
        Canvas::LayoutAll();
        return;
    }
    RenderFrame();
    if (!m_Requests.empty()) {
        // The queue is emptied before any callback runs, so a `done` that requests another
        // screenshot adds to a later frame's queue instead of the list being looped over.
        auto requests = std::move(m_Requests);
        m_Requests.clear();
        Texture picture = m_Renderer.ReadPixels(m_Window->drawableWidth(), m_Window->drawableHeight());
        for (auto& r : requests) {
            const Result<void> written = PngWriter::Write(r.path, picture);
            if (written)
                Log::Info("Screenshot written to {0}", r.path);
            else
                Log::Error("Screenshot {0} failed: {1}", r.path, written.error());
            if (r.done) r.done(written);
        }
    }
    m_Window->Swap();
}

Result<void> Display::SaveScreenshot(const std::string& path) {
    RenderFrame();
    Texture picture = m_Renderer.ReadPixels(m_Window->drawableWidth(), m_Window->drawableHeight());
    return PngWriter::Write(path, picture);
}

void Display::RequestScreenshot(const std::string& path, std::function<void(const Result<void>&)> done) {
    m_Requests.push_back({path, std::move(done)});
}

} // namespace Engine
