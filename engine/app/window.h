#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowSettings {
    std::string title = "Vacuum Valley";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = false;
};

// The game's SDL window with an OpenGL 3.3 core context made current on creation.
class Window {
public:
    // Logs one error and returns null when there is no display or no suitable OpenGL.
    static std::unique_ptr<Window> Create(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 Size() const;          // in window coordinates
    glm::ivec2 DrawableSize() const;  // in pixels, what the renderer's viewport should be
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }
    bool IsFullscreen() const { return fullscreen; }
    void SetVsync(bool on);
    void SetTitle(const std::string& title);
    bool IsMinimized() const { return minimized; }
    bool HasFocus() const { return focused; }

    void SwapBuffers();
    // Hands every pending event to onEvent (which may be empty); false once the player asked to
    // quit or closed the window.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);

    SDL_Window* Handle() const { return window; }

private:
    Window() = default;

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool fullscreen = false;
    bool minimized = false;
    bool focused = true;
    bool quitRequested = false;
};

}  // namespace engine
