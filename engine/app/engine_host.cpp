/*
 * Builds the engine's systems around one world, drives them frame by frame and takes them down
 * again. Run decides when a frame happens and how long it lasts, Frame carries it out, and
 * RecordFrame splits its measured time into shares. Window events come in through PumpWindow
 * before the frame and turn into pauses, resizes, overlay switches or device input. The order of
 * construction matters because systems register with the world as they are made, and teardown
 * mirrors it.
 */
#include "engine/app/engine_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/startup.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input_source.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
// A steady clock does not jump when the system time is set. Its zero point means nothing, so only
// differences between two calls are useful.
double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
}  // namespace

// Registered just before and just after the physics and navigation systems: the time between
// the two marks of a step is the simulation's share of the frame.
class EngineHost::StepMark : public WorldSystem {
public:
    StepMark(World& world, EngineHost& host, bool end) : world(world), host(host), end(end) {
        world.AddSystem(this);
    }
    // Reaches into the world, so both marks must be destroyed before it.
    ~StepMark() override { world.RemoveSystem(this); }
    void PhysicsStep(float) override {
        // A frame may hold several fixed steps, and each start and end pair adds to the sum: two
        // steps of 0.2 ms give 0.4 ms. Frame sets the sum back to zero.
        const double now = Seconds();
        if (end) host.physicsSeconds += now - host.stepStartedAt;
        else host.stepStartedAt = now;
    }

private:
    World& world;
    EngineHost& host;
    bool end;
};

std::unique_ptr<EngineHost> EngineHost::Create(const HostOptions& options) {
    std::unique_ptr<EngineHost> host(new EngineHost());
    if (options.windowed) {
        // The window comes first: the OpenGL renderer needs its context, and a failure here ends
        // before a world exists.
        host->window = Window::Create(options.window);
        if (!host->window) {
            Log::Error("No window could be opened (no display?). Run with --headless to play without one.");
            return nullptr;
        }
    }
    const ProjectSettings& settings = ProjectSettings::Instance();
    host->world = std::make_unique<World>(WorldOptions{settings.fixedStep, settings.maxStepsPerFrame});
    World& world = *host->world;
    host->scenes = std::make_unique<SceneManager>(world);
    // This mark, physics, navigation and the closing mark must be made in this order, or the
    // measured span would miss part of the simulation or take in other systems.
    host->stepStart = std::make_unique<StepMark>(world, *host, false);
    host->physics = std::make_unique<PhysicsSystem>(world, settings);
    host->nav = std::make_unique<NavSystem>(world);
    host->stepEnd = std::make_unique<StepMark>(world, *host, true);
    // Drawing comes before the UI, which hands its screen pass to the renderer it finds.
    if (options.render || host->window) {
        // A window gets a renderer even when the options turn rendering off; the same goes for
        // input and audio below.
        host->render = std::make_unique<RenderSystem>(
            world, host->window ? MakeGlRenderBackend() : MakeNullRenderBackend());
        host->render->SetViewport(host->window ? host->window->DrawableSize() : options.viewport);
        // The renderer still exists for code that asks for it, but is switched off when nobody
        // will look at the frames.
        if (!host->window && !options.gatherFrames) host->render->SetEnabled(false);
    }
    if (options.ui) host->ui = std::make_unique<UISystem>(world);
    if (options.input || host->window) {
        host->input = std::make_unique<InputSystem>();
        if (host->window) {
            host->deviceInput = std::make_unique<SdlInputSource>();
            host->input->SetSource(host->deviceInput.get());
            // Called once the renderer and the device input both exist, so both learn the first
            // window size without waiting for a resize event.
            host->Resized();
        }
    }
    if (options.audio || host->window) AudioSystem::Install(world, !host->window);
    Application::SetHeadless(!host->window);
    // The pause state is process-wide, so reasons left by an earlier host are dropped here.
    Application::ResetPause();
    return host;
}

EngineHost::~EngineHost() {
    // Also a silent system a sound installed for this world on its own.
    AudioSystem::Uninstall();
    // Systems go before the world they belong to, in the reverse order of their making.
    input.reset();
    // Released after the input system, which was given a plain pointer to it.
    deviceInput.reset();
    ui.reset();
    render.reset();
    stepEnd.reset();
    nav.reset();
    physics.reset();
    stepStart.reset();
    scenes.reset();
    world.reset();
    // Last, because the window owns the OpenGL context the renderer was built on.
    window.reset();
}

void EngineHost::ApplyProjectSettings() {
    const ProjectSettings& settings = ProjectSettings::Instance();
    settings.Apply();
    // The world and physics were given their settings when they were made, so newly loaded values
    // have to be handed to them again.
    world->SetFixedStep(settings.fixedStep);
    world->SetMaxStepsPerFrame(settings.maxStepsPerFrame);
    physics->ApplySettings(settings);
}

void EngineHost::SetInputSource(InputSource* source) {
    if (!input) return;
    // Headless, deviceInput is null too, so passing null leaves the input system without a source.
    input->SetSource(source ? source : deviceInput.get());
}

bool EngineHost::Start(int buildIndex) {
    // Runs before the load so the callbacks' work is in place when the scene's objects appear.
    // Each call of Start runs them again.
    RunBeforeSceneLoad();
    if (scenes->LoadScene(buildIndex)) return true;
    Log::Error("The scene of build index " + std::to_string(buildIndex) + " could not be loaded.");
    return false;
}

void EngineHost::Frame(float dt) {
    const double start = Seconds();
    physicsSeconds = 0;
    // Input is brought up to date first, so the world's components see this frame's state and not
    // the last one's.
    if (input) input->BeginFrame(dt);
    world->Frame(dt);
    const double worldDone = Seconds();
    if (window) window->SwapBuffers();
    const double end = Seconds();
    // The last argument is measured from start to start, so it includes pacing sleeps; the first
    // frame has no predecessor and passes 0.
    RecordFrame(worldDone - start, end - worldDone, lastFrameStart < 0 ? 0.0 : start - lastFrameStart);
    lastFrameStart = start;
}

void EngineHost::RecordFrame(double inputAndWorld, double present, double sinceLastFrame) {
    FrameSample& s = lastSample;
    // Cleared first, so without a renderer the render time, draw calls and triangles read 0 and
    // not an older frame's numbers.
    s = {};
    s.physics = physicsSeconds;
    if (render) {
        s.render = render->LastRenderSeconds();
        const RenderStats& drawn = render->Backend().Stats();
        s.drawCalls = drawn.drawCalls + drawn.shadowDrawCalls;
        s.triangles = drawn.triangles + drawn.shadowTriangles;
    }
    s.present = present;
    s.frame = inputAndWorld + present;
    // Logic is what remains after the measured shares: 4.0 ms of input and world, less 0.3 physics
    // and 3.1 render, leaves 0.6 ms. The floor of 0 keeps small timing differences from showing as
    // negative time.
    s.logic = std::max(0.0, inputAndWorld - s.physics - s.render);
    Application::ReportFrameWork(s.frame);
    if (statsOverlay && render) {
        overlayStats.Add(s, sinceLastFrame);
        // An empty text means the overlay was just switched on, so the first frame fills it at
        // once; after that the averages change every half second.
        if (overlayStats.WallSeconds() >= 0.5 || render->OverlayText().empty()) {
            render->SetOverlayText(overlayStats.Describe());
            overlayStats.Reset();
        }
    }
    if (statsLogInterval > 0) {
        logStats.Add(s, sinceLastFrame);
        if (logStats.WallSeconds() >= statsLogInterval) {
            Log::Info("Frame stats: " + logStats.Describe());
            logStats.Reset();
        }
    }
}

void EngineHost::ShowStatsOverlay(bool show) {
    statsOverlay = show;
    // Starts a fresh average, so frames from before the switch do not count.
    overlayStats.Reset();
    if (render) render->SetOverlayText({});
}

void EngineHost::SetPaused(bool value) {
    // Minimising can bring both a focus-lost and a minimised event; the second one stops here.
    if (paused == value) return;
    paused = value;
    // Listeners are told before the flush below, so settings they store on hearing of the pause
    // are written too. The game clock keeps its scale, and Run goes on making frames.
    Application::SetPaused(Application::PauseReason::Background, value);
    if (value) {
        if (input) input->ReleaseAll();
        Store::Flush();
    }
}

void EngineHost::Resized() {
    // On a high-density display the two differ, for example 1280x720 window units over 2560x1440
    // pixels. The renderer needs pixels; the device input gets both. Needs a window.
    const glm::ivec2 size = window->Size(), pixels = window->DrawableSize();
    if (render) render->SetViewport(pixels);
    if (deviceInput) deviceInput->SetWindowSize(size.x, size.y, pixels.x, pixels.y);
}

bool EngineHost::PumpWindow() {
    // Returns false once the window has been asked to close. Events handled here are still passed
    // on to the device input, F11 and F3 included.
    return window->PollEvents([this](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: SetPaused(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(); break;
                default: break;
            }
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            window->ToggleFullscreen();
            // Passes the new size on at once, ahead of the next frame.
            Resized();
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
            // Key repeats are filtered out above, so holding F3 switches the overlay once and does
            // not make it flicker.
            ShowStatsOverlay(!statsOverlay);
        }
        if (deviceInput) deviceInput->HandleEvent(e);
    });
}

long EngineHost::Run(const RunLimits& limits, const std::function<bool(long)>& beforeFrame) {
    long frame = 0;
    auto last = Clock::now();
    // The quit flag is not cleared here: after a quit, another Run returns 0 until
    // Application::ResetQuit is called.
    while (!Application::QuitRequested()) {
        if (limits.frames && frame >= *limits.frames) break;
        // The small tolerance keeps a sum of frame times that lands a hair below the limit from
        // costing one more frame.
        if (limits.seconds && Time::Now() >= *limits.seconds - 1e-9) break;
        float dt = limits.headlessFrameTime;
        if (window) {
            if (!PumpWindow()) break;
            dt = std::chrono::duration<float>(Clock::now() - last).count();
            // A long stall (debugger, window drag) is taken as one slow frame.
            if (dt > 0.25f) dt = 0.25f;
            // The game picks the rate; 0 or less runs free.
            const int fps = Application::TargetFrameRate();
            const float target = fps > 0 ? 1.0f / static_cast<float>(fps) : 0.0f;
            if (dt < target) {
                // At 60 frames a second the target is about 16.7 ms, so a frame ready after 4 ms
                // sleeps about 12.7. A sleep may last longer than asked, so the time is measured
                // again.
                std::this_thread::sleep_for(std::chrono::duration<float>(target - dt));
                dt = std::chrono::duration<float>(Clock::now() - last).count();
            }
            last = Clock::now();
        }
        // Gets the index of the coming frame, counted from 0. Returning false ends the run before
        // that frame, which is not counted.
        if (beforeFrame && !beforeFrame(frame)) break;
        Frame(dt);
        ++frame;
    }
    return frame;
}

}  // namespace engine
