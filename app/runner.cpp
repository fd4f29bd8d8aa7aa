#include "app/runner.h"

#include "app/autoplay.h"
#include "app/autoplay_walk.h"
#include "app/level_checker.h"

#include <atomic>
#include <cstdio>
#include <cmath>
#include <chrono>
#include <iostream>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <SDL2/SDL.h>

#include "engine/app/application.h"
#include "engine/app/engine_registration.h"
#include "engine/app/startup.h"
#include "engine/app/window.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/assets/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input_source.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/game_registration.h"

namespace app {

namespace {
std::atomic<bool> quitRequested{false};
void OnSignal(int) { quitRequested = true; }

bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && std::isfinite(out);
}
}  // namespace

std::string Usage() {
    return "usage: vacuum-valley [--headless] [--seconds S] [--frames N] [--store PATH] "
           "[--assets DIR] [--screenshot PATH] [--screenshot-frame N] [--autoplay-walk] [--autoplay] "
           "[--check-levels]";
}

std::optional<RunOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0) {
                if (error.empty()) error = "--seconds needs a number of seconds >= 0";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n != static_cast<double>(static_cast<long>(n))) {
                if (error.empty()) error = "--frames needs a whole number >= 0";
                return std::nullopt;
            }
            o.frames = static_cast<long>(n);
        } else if (a == "--store") {
            if (!value(o.storePath)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsPath)) return std::nullopt;
        } else if (a == "--autoplay-walk") {
            o.autoplayWalk = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return std::nullopt;
        } else if (a == "--screenshot-frame") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n != static_cast<double>(static_cast<long>(n))) {
                if (error.empty()) error = "--screenshot-frame needs a whole number >= 0";
                return std::nullopt;
            }
            o.screenshotFrame = static_cast<long>(n);
        } else if (a == "--help" || a == "-h") {
            error = Usage();
            return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (o.autoplay && o.autoplayWalk) {
        error = "--autoplay and --autoplay-walk cannot be combined";
        return std::nullopt;
    }
    return o;
}

int Run(const RunOptions& options) {
    engine::RegisterEngineTypes(engine::TypeRegistry::Instance());
    game::RegisterGameTypes(engine::TypeRegistry::Instance());
    game::RegisterGameStartup();

    quitRequested = false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!options.assetsPath.empty()) engine::AssetDatabase::Instance().SetRoot(options.assetsPath);
    // The check runs on a store of its own: the player's progress is never opened.
    if (options.checkLevels) return CheckLevels(std::cout);

    const std::filesystem::path storePath =
        options.storePath.empty() ? engine::SettingsStore::DefaultPath()
                                  : std::filesystem::path(options.storePath);
    std::string storeError;
    auto store = engine::SettingsStore::Open(storePath, &storeError);
    if (!store) {
        engine::Log::Error("Cannot open the stored settings at " + storePath.string() + ": " +
                           storeError);
        return 1;
    }
    engine::Store::Install(std::move(store));

    std::unique_ptr<engine::Window> window;
    if (!options.headless) {
        window = engine::Window::Create();
        if (!window) {
            engine::Log::Error("No window could be opened (no display?). Run with --headless to play without one.");
            return 1;
        }
    }

    engine::ProjectSettings::Load();
    const auto& settings = engine::ProjectSettings::Current();
    engine::World world({settings.fixedStep, settings.maxStepsPerFrame});
    engine::SceneManager scenes(world);
    engine::PhysicsSystem physics(world, settings);
    engine::NavSystem nav(world);
    engine::RenderSystem render(world, window ? engine::MakeGlRenderBackend()
                                              : engine::MakeNullRenderBackend());
    render.SetViewport(window ? window->DrawableSize() : glm::ivec2(1280, 720));
    // Headless with no picture asked for, nothing would look at the gathered frames: skip them.
    if (!window && options.screenshotPath.empty()) render.SetEnabled(false);
    engine::UISystem ui(world);
    engine::InputSystem input;
    std::unique_ptr<engine::SdlInputSource> sdlInput;
    if (window) {
        sdlInput = std::make_unique<engine::SdlInputSource>();
        const glm::ivec2 w = window->Size(), px = window->DrawableSize();
        sdlInput->SetWindowSize(w.x, w.y, px.x, px.y);
        input.SetSource(sdlInput.get());
    }
    std::unique_ptr<AutoplayWalk> walker;
    if (options.autoplayWalk) {
        walker = std::make_unique<AutoplayWalk>(3, 6);
        input.SetSource(&walker->Source());
    }
    std::unique_ptr<Autoplay> bot;
    if (options.autoplay || options.autoplayWalk) {
        // The walk's levels need their delivery points fed before their end opens: the bot
        // plays them while the walker reports the cycle.
        bot = std::make_unique<Autoplay>(120, !options.autoplayWalk);
        input.SetSource(&bot->Source());
    }
    engine::AudioSystem::Install(world, options.headless);
    engine::Application::SetHeadless(options.headless);

    engine::RunBeforeSceneLoad();
    if (!scenes.LoadScene(0)) engine::Log::Error("The start-up scene could not be loaded.");

    // Focus loss and minimising pause the application: listeners hear of it and progress is
    // flushed, as a phone would when the game goes to the background.
    bool paused = false;
    auto setPaused = [&](bool value) {
        if (paused == value) return;
        paused = value;
        world.BroadcastApplicationPause(value);
        if (value) {
            input.ReleaseAll();
            engine::Store::Flush();
        }
    };
    auto onEvent = [&](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: setPaused(true); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: setPaused(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    render.SetViewport(window->DrawableSize());
                    const glm::ivec2 w = window->Size(), px = window->DrawableSize();
                    if (sdlInput) sdlInput->SetWindowSize(w.x, w.y, px.x, px.y);
                    break;
                }
                default: break;
            }
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            window->ToggleFullscreen();
            render.SetViewport(window->DrawableSize());
        }
        if (sdlInput) sdlInput->HandleEvent(e);
    };

    long frame = 0;
    int exitCode = 0;
    auto last = std::chrono::steady_clock::now();
    while (!quitRequested) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && engine::Time::Now() >= *options.seconds - 1e-9) break;
        float dt = options.headlessFrameTime;
        if (window) {
            if (!window->PollEvents(onEvent)) break;
            const auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            // A long stall (debugger, window drag) is taken as one slow frame.
            if (dt > 0.25f) dt = 0.25f;
            // The level manager picks the rate from the device's memory; 0 or less runs free.
            const int fps = engine::Application::TargetFrameRate();
            const float target = fps > 0 ? 1.0f / static_cast<float>(fps) : 0.0f;
            if (dt < target) {
                std::this_thread::sleep_for(std::chrono::duration<float>(target - dt));
                dt = std::chrono::duration<float>(std::chrono::steady_clock::now() - last).count();
            }
            last = std::chrono::steady_clock::now();
        }
        if (walker) {
            walker->Update();
            if (walker->Done()) {
                std::printf("autoplay-walk: the cycle is complete\n");
                break;
            }
            if (walker->Failed()) {
                std::fprintf(stderr, "autoplay-walk failed: %s\n", walker->Failure().c_str());
                exitCode = 1;
                break;
            }
        }
        if (bot) {
            bot->Update();
            if (bot->Done() && !walker) {
                std::printf("autoplay: level %d complete after %.1f s of play\n", bot->CompletedScene(),
                            engine::Time::Now());
                break;
            }
            if (bot->Failed()) {
                std::fprintf(stderr, "autoplay failed: %s\n", bot->Failure().c_str());
                exitCode = 1;
                break;
            }
        }
        input.BeginFrame(dt);
        if (!options.screenshotPath.empty() && frame == options.screenshotFrame)
            render.RequestScreenshot(options.screenshotPath);
        world.Frame(dt);
        if (window) window->SwapBuffers();
        ++frame;
    }
    if (bot && !walker && !bot->Done() && !bot->Failed()) {
        std::fprintf(stderr, "autoplay failed: the run ended after %.1f s before a level was complete\n",
                     engine::Time::Now());
        exitCode = 1;
    }
    bot.reset();
    engine::AudioSystem::Uninstall();
    engine::Store::Flush();
    engine::Log::Info("Run ended after " + std::to_string(frame) + " frames.");
    return exitCode;
}

}  // namespace app
