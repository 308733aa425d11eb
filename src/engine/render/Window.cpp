/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL's events into the engine's input
 * state. Create sets up video, window and context in that order, and the destructor undoes them in
 * reverse. RefreshSize keeps the drawable size in pixels and copies it to Screen; PumpEvents uses
 * that size to place mouse and touch positions in pixels with y upwards from the bottom edge.
 * Input is shared through Input::Current(), where keys, text and wheel movement add up as events
 * are drained.
 */
#include "engine/render/Window.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

namespace Engine {

namespace {

// The GL driver libraries that SDL and the EGL loader open stay loaded until the process ends.
// Unloading them at shutdown buys nothing, and it would hide their own allocations (which they
// never free) from the leak checker behind nameless addresses, so they could not be told apart
// from ours.
void KeepLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and is skipped. RTLD_NOLOAD makes
            // dlopen load nothing new; it only adds the RTLD_NODELETE mark to a library that is
            // already in.
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Looks only at the environment and makes no connection: a variable that is set but empty counts
// as absent.
bool DisplayReachable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// SDL numbers the middle button before the right one, while here right is 1 and middle is 2.
// Further buttons give -1.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

Result<std::unique_ptr<Window>> Window::Create(const WindowOptions& options) {
    auto fail = [](std::string why) { return Failure{std::move(why)}; };
    // Without a display the window becomes headless even if the options did not ask for it. The
    // flag stays set when SDL_VIDEODRIVER picks the driver, so such a window is still not
    // resizable and does not start text input.
    bool headless = options.headless || !DisplayReachable();
    // An explicit SDL_VIDEODRIVER (tests set "offscreen") wins over our choice.
    if (headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("SDL video: ") + SDL_GetError());

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!headless) flags |= SDL_WINDOW_RESIZABLE;
    // From here on the Window owns the video subsystem: an early return destroys it, and the
    // destructor releases whatever had been made by then.
    std::unique_ptr<Window> w(new Window());
    w->m_Headless = headless;
    w->m_Driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const std::string title = options.title.empty() ? AppIdentity::Get().name : options.title;
    w->m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height, flags);
    if (!w->m_Window) return fail(std::string("SDL window: ") + SDL_GetError());
    w->m_Context = SDL_GL_CreateContext(w->m_Window);
    if (!w->m_Context) return fail(std::string("OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->m_Window, w->m_Context);
    // Runs after the context exists, since the driver libraries are loaded by that time and only
    // loaded ones can be pinned.
    KeepLoadedLibraries();
    SDL_GL_SetSwapInterval(0); // the engine paces frames itself
    // glGetString needs the context made current above; a null answer is stored as an empty
    // string.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    w->m_GlVersion = version ? version : "";
    if (!headless) SDL_StartTextInput();
    w->RefreshSize();
    Log::Info("Window {0}x{1} on '{2}', {3}", w->m_DrawableWidth, w->m_DrawableHeight, w->m_Driver,
              w->m_GlVersion);
    return w;
}

Window::~Window() {
    // The context goes before its window, and the subsystem last. SDL counts subsystem users, so
    // this gives back only the reference taken in Create.
    if (m_Context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
    if (m_Window) SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(m_Window, static_cast<SDL_GLContext>(m_Context));
}

void Window::Swap() {
    SDL_GL_SwapWindow(m_Window);
}

// On a high-DPI display the drawable can be larger than the window, say 1600x1200 pixels for
// 800x600. If SDL reports no usable drawable size, the window size stands in for it.
void Window::RefreshSize() {
    SDL_GL_GetDrawableSize(m_Window, &m_DrawableWidth, &m_DrawableHeight);
    if (m_DrawableWidth <= 0 || m_DrawableHeight <= 0)
        SDL_GetWindowSize(m_Window, &m_DrawableWidth, &m_DrawableHeight);
    Screen::Current().width = m_DrawableWidth;
    Screen::Current().height = m_DrawableHeight;
}

// Takes editing keys and Ctrl shortcuts only; typed characters arrive as SDL_TEXTINPUT in
// PumpEvents. Repeats of a held key come in as further key-downs and are queued again.
void Window::HandleKey(int sym, int mod) {
    bool ctrl = (mod & KMOD_CTRL) != 0;
    switch (sym) {
    case SDLK_BACKSPACE:
        Input::Current().keysPressed.push_back(Key::Backspace);
        break;
    case SDLK_DELETE:
        Input::Current().keysPressed.push_back(Key::Delete);
        break;
    case SDLK_LEFT:
        Input::Current().keysPressed.push_back(Key::Left);
        break;
    case SDLK_RIGHT:
        Input::Current().keysPressed.push_back(Key::Right);
        break;
    case SDLK_HOME:
        Input::Current().keysPressed.push_back(Key::Home);
        break;
    case SDLK_END:
        Input::Current().keysPressed.push_back(Key::End);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        Input::Current().keysPressed.push_back(Key::Enter);
        break;
    case SDLK_ESCAPE:
        Input::Current().keysPressed.push_back(Key::Escape);
        break;
    case SDLK_TAB:
        Input::Current().keysPressed.push_back((mod & KMOD_SHIFT) != 0 ? Key::BackTab : Key::Tab);
        break;
    case SDLK_v:
        if (ctrl) {
            if (char* text = SDL_GetClipboardText()) {
                // The text is stored before Key::Paste is queued, so whoever handles the key finds
                // it there. SDL allocated the string, hence SDL_free.
                Input::Current().clipboard = text;
                SDL_free(text);
            }
            Input::Current().keysPressed.push_back(Key::Paste);
        }
        break;
    case SDLK_c:
        if (ctrl) Input::Current().keysPressed.push_back(Key::Copy);
        break;
    case SDLK_a:
        if (ctrl) Input::Current().keysPressed.push_back(Key::SelectAll);
        break;
    default:
        break;
    }
}

void Window::PumpEvents() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(m_Window, &winW, &winH);
    // Mouse events come in window units with y downwards. With an 800x600 window and a 1600x1200
    // drawable, (100, 50) becomes (200, 1100). The scale falls back to 1 when the window size is
    // zero.
    auto toPixels = [&](int x, int y) {
        float sx = winW > 0 ? static_cast<float>(m_DrawableWidth) / winW : 1.0f;
        float sy = winH > 0 ? static_cast<float>(m_DrawableHeight) / winH : 1.0f;
        Input::Current().mousePosition = {x * sx, m_DrawableHeight - y * sy, 0};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            if (auto* engine = Engine::Instance()) engine->Quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                RefreshSize();
                // toPixels captures these by reference, so mouse events later in the same queue
                // already use the new size.
                SDL_GetWindowSize(m_Window, &winW, &winH);
            }
            break;
        case SDL_MOUSEMOTION:
            toPixels(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The position is updated before the press, so the click counts at the place where it
            // happened even if no motion event came first.
            toPixels(e.button.x, e.button.y);
            Input::Current().Press(ButtonIndex(e.button.button));
            break;
        case SDL_MOUSEBUTTONUP:
            toPixels(e.button.x, e.button.y);
            Input::Current().Release(ButtonIndex(e.button.button));
            break;
        case SDL_FINGERDOWN:
            // SDL gives touch positions as fractions of the window, 0 to 1 with y downwards, so
            // they scale straight to the drawable: (0.25, 0.25) on 1600x1200 is (400, 900). The
            // finger id ties the later move and lift to this touch.
            Input::Current().FingerDown(
                e.tfinger.fingerId, {e.tfinger.x * m_DrawableWidth, (1 - e.tfinger.y) * m_DrawableHeight, 0});
            break;
        case SDL_FINGERMOTION:
            Input::Current().FingerMove(
                e.tfinger.fingerId, {e.tfinger.x * m_DrawableWidth, (1 - e.tfinger.y) * m_DrawableHeight, 0});
            break;
        case SDL_FINGERUP:
            Input::Current().FingerUp(e.tfinger.fingerId);
            break;
        case SDL_MOUSEWHEEL:
            // Added rather than assigned, because several wheel events can arrive in one pump.
            Input::Current().wheelDelta += static_cast<float>(e.wheel.y);
            break;
        case SDL_TEXTINPUT:
            Input::Current().textEntered += e.text.text;
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key.keysym.sym, e.key.keysym.mod);
            break;
        default:
            break;
        }
    }
}

} // namespace Engine
