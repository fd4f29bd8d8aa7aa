/*
 * Opens an SDL window with an OpenGL 3.3 core context, swaps its buffers and feeds its events to
 * the caller. Create returns either a complete window with its context current or null, and the
 * destructor also copes with a half-built one. PollEvents keeps the window's own state up to date
 * and reports through its result whether the program should go on.
 */
#include "engine/app/window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
    // A failure returns before a Window object exists, so the destructor's SDL_QuitSubSystem pairs
    // with a successful start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window not opened: no display (") + SDL_GetError() + ")");
        return nullptr;
    }
    // Attributes count for windows and contexts made afterwards, so they are all set before
    // SDL_CreateWindow. The reset drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // Allowing high density means the drawable can have more pixels than the window has units,
    // which is why Size and DrawableSize are separate.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> result(new Window());
    result->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, settings.width > 0 ? settings.width : 1280,
                                      settings.height > 0 ? settings.height : 720, flags);
    if (result->window) result->context = SDL_GL_CreateContext(result->window);
    // Also catches a failed window, since the context then stays null.
    if (!result->context) {
        Log::Error(std::string("Window not opened: no OpenGL 3.3 core context (") + SDL_GetError() +
                   ")");
        return nullptr;  // the destructor closes what was opened
    }
    // The swap interval set below belongs to the current context, so this has to come first.
    SDL_GL_MakeCurrent(result->window, result->context);
    result->fullscreen = settings.fullscreen;
    result->SetVsync(settings.vsync);
    return result;
}

Window::~Window() {
    // The context goes before the window it was made for, and the video subsystem after both.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Fullscreen could not be changed: ") + SDL_GetError());
        return;
    }
    // Reached only when SDL accepted the change, so the flag keeps its old value after a failure.
    fullscreen = on;
}

void Window::SetVsync(bool on) {
    // Adaptive vsync first; not every driver has it.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // With `on` set, this is reached when adaptive vsync was refused: 1 waits for the display's
    // refresh, 0 swaps at once.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window, title.c_str()); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(window); }

bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The request is never taken back here, so once set, later calls keep returning false.
        if (event.type == SDL_QUIT) quitRequested = true;
        // Window events carry the id of the window they concern; those of another window leave
        // this one's state alone.
        if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(window)) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: minimized = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
                case SDL_WINDOWEVENT_CLOSE: quitRequested = true; break;
                default: break;
            }
        }
        // The handler runs after the state above is updated, and it gets the quit and close events
        // too. The queue is emptied even after a quit request.
        if (onEvent) onEvent(event);
    }
    return !quitRequested;
}

}  // namespace engine
