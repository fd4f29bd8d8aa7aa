#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/app/frame_stats.h"
#include "engine/app/window.h"
#include "engine/core/math.h"

namespace engine {

class World;
class SceneManager;
class PhysicsSystem;
class NavSystem;
class RenderSystem;
class UISystem;
class InputSystem;
class InputSource;
class SdlInputSource;

// Which systems a host builds besides the world, its scene manager, physics and navigation.
struct HostOptions {
    // A real window with the OpenGL renderer, device input and sound; otherwise the null
    // renderer, no device input and a silent audio device.
    bool windowed = false;
    bool render = true;
    bool ui = true;
    bool input = true;
    bool audio = true;
    // Headless only: the null renderer gathers every frame (screenshots, draw counts). A run
    // that looks at no frame can skip the work.
    bool gatherFrames = true;
    glm::ivec2 viewport{1280, 720};  // headless; a window's drawable size otherwise
    WindowSettings window;
};

// Limits of a run of frames; unset limits do not apply.
struct RunLimits {
    std::optional<long> frames;
    std::optional<double> seconds;  // game seconds
    float headlessFrameTime = 1.0f / 60.0f;
};

// The engine as one piece: builds the systems in the order the frame needs them, owns the
// frame loop and, in the window, the pause on focus loss, resizing and full screen. The game,
// the level checker, tests and benchmarks all start the engine through it. The project
// settings in place when the host is made are the ones the world runs on.
class EngineHost {
public:
    // Null (with one error line) when a window was asked for and none can be opened.
    static std::unique_ptr<EngineHost> Create(const HostOptions& options = {});
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    World& GetWorld() { return *world; }
    SceneManager& Scenes() { return *scenes; }
    PhysicsSystem& Physics() { return *physics; }
    NavSystem& Nav() { return *nav; }
    RenderSystem* Render() { return render.get(); }
    UISystem* UI() { return ui.get(); }
    InputSystem* Input() { return input.get(); }
    Window* GetWindow() { return window.get(); }
    bool IsWindowed() const { return window != nullptr; }

    // After the project settings were loaded again: fixed step, layers and gravity follow them.
    void ApplyProjectSettings();
    // Where input comes from; null goes back to the window's own devices (or none headless).
    void SetInputSource(InputSource* source);

    // The functions registered to run before the first scene, then the scene of build index
    // `buildIndex`; false (with an error line) when it cannot be loaded.
    bool Start(int buildIndex = 0);

    // One frame of `dt` unscaled seconds: the input of the frame, then the world's frame, then
    // the window's buffers.
    void Frame(float dt);
    // Runs frames until a limit is reached, the window is closed, a quit is asked for or
    // `beforeFrame` returns false. In the window each frame lasts the real time since the last,
    // paced to the application's target frame rate; headless frames are `headlessFrameTime`.
    // Returns the number of frames run.
    long Run(const RunLimits& limits, const std::function<bool(long frame)>& beforeFrame = {});

    // Focus loss and minimising pause the application: listeners hear of it, held input is let
    // go and the stored settings are flushed, as a phone does when the game goes to the back.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }

    // Frame statistics: frames per second and what each frame cost. The overlay (F3 in the
    // window) shows them over the picture, refreshed twice a second; with a log interval, a line
    // "Frame stats: ..." is logged every that many wall-clock seconds.
    void ShowStatsOverlay(bool show);
    bool StatsOverlayShown() const { return statsOverlay; }
    void SetStatsLogInterval(double seconds) { statsLogInterval = seconds > 0 ? seconds : 0; }
    // The frame just run.
    const FrameSample& LastFrameSample() const { return lastSample; }

private:
    class StepMark;
    EngineHost() = default;
    bool PumpWindow();
    void Resized();
    void RecordFrame(double inputAndWorld, double present, double sinceLastFrame);

    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<PhysicsSystem> physics;
    std::unique_ptr<NavSystem> nav;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UISystem> ui;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<SdlInputSource> deviceInput;
    bool paused = false;

    std::unique_ptr<StepMark> stepStart, stepEnd;
    double physicsSeconds = 0;
    double stepStartedAt = 0;
    double lastFrameStart = -1;
    FrameSample lastSample;
    FrameStatistics overlayStats, logStats;
    bool statsOverlay = false;
    double statsLogInterval = 0;
};

}  // namespace engine
