/*
 * Turns the command line into run options and plays one run of the game from them. Run registers
 * the types, opens and installs the settings store, loads the project settings, creates the host
 * and hands it the input of an automatic player if one was asked for. The host then calls back
 * once per frame, and that callback updates the automatic players and ends the run by returning
 * false. What is left afterwards is ordered teardown and the exit status: a store has to be
 * installed before settings are written, and the monkey has to outlive the host so that errors
 * during shutdown reach it.
 */
#include "app/runner.h"

#include "app/autoplay.h"
#include "app/autoplay_cycle.h"
#include "app/autoplay_walk.h"
#include "app/level_checker.h"
#include "app/monkey.h"

#include <atomic>
#include <cstdio>
#include <cmath>
#include <iostream>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "engine/app/application.h"
#include "engine/app/engine_host.h"
#include "engine/app/engine_registration.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/project_settings.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/store/settings_store.h"
#include "game/common/save_keys.h"
#include "game/game_registration.h"

namespace app {

namespace {
constexpr double kStatsInterval = 5.0;  // wall-clock seconds between frame statistics lines
// Written by the signal handler and read by the frame callback in Run.
std::atomic<bool> quitRequested{false};
// Sets just a flag, so an interrupted run still leaves through the normal end of Run, with the
// store flushed and the monkey's temporary store removed. It takes effect at the next frame.
void OnSignal(int) { quitRequested = true; }

// Accepts the text when strtod consumes it to the end: "12x" stops at the x and fails. Empty text
// also leaves end at a terminator, hence the separate test, and isfinite turns away "inf" and
// "nan", which strtod reads as numbers. `out` is overwritten even on failure.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && std::isfinite(out);
}
}  // namespace

std::string Usage() {
    return "usage: vacuum-valley [--headless] [--seconds S] [--frames N] [--store PATH] "
           "[--assets DIR] [--screenshot PATH] [--screenshot-frame N] [--autoplay-walk] [--autoplay] "
           "[--autoplay-cycle] [--autoplay-skip-intro] "
           "[--check-levels] [--stats] [--quality low|medium|high]\n"
           "       [--monkey SEED [--monkey-start INDEX] [--monkey-level-frames N]]";
}

// Reads from index 0, so the caller leaves the program's name out of `args`. The first problem
// ends the parse with its message in `error`, which must be empty on entry: a message already
// there would keep the specific ones from being set.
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
            // Advances the outer loop's index too, so the value is not read as an option next. It
            // is taken as it stands: "--store --stats" gives a store path of "--stats".
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0) {
                // A missing value has already left its own message, which says more than this one.
                if (error.empty()) error = "--seconds needs a number of seconds >= 0";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            double n = 0;
            // The round trip through long detects fractions: 2.5 becomes 2 and no longer matches,
            // while "1e3" passes as 1000.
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
        } else if (a == "--autoplay-cycle") {
            o.autoplayCycle = true;
        } else if (a == "--autoplay-skip-intro") {
            // Implies --autoplay, so the check after the loop also refuses it together with the
            // walk or the cycle.
            o.autoplay = o.skipIntro = true;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--quality") {
            engine::QualityLevel level;
            // `level` serves the check alone; the name is kept as text and parsed again in Run.
            if (!value(o.quality) || !engine::ParseQualityName(o.quality, level)) {
                if (error.empty()) error = "--quality needs low, medium or high";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return std::nullopt;
        } else if (a == "--screenshot-frame") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n != static_cast<double>(static_cast<long>(n))) {
                if (error.empty()) error = "--screenshot-frame needs a whole number >= 0";
                return std::nullopt;
            }
            o.screenshotFrame = static_cast<long>(n);
        } else if (a == "--monkey" || a == "--monkey-start" || a == "--monkey-level-frames") {
            double n = 0;
            // The upper bound is the largest uint32_t, so the cast to the seed below cannot
            // overflow.
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n > 4294967295.0 ||
                n != static_cast<double>(static_cast<long>(n))) {
                if (error.empty()) error = a + " needs a whole number >= 0";
                return std::nullopt;
            }
            // The start index is capped before the cast to int: 3000000000 becomes 1000000, which
            // Run then compares with the project's scene count.
            if (a == "--monkey") o.monkey = static_cast<uint32_t>(n);
            else if (a == "--monkey-start") o.monkeyStart = static_cast<int>(std::min(n, 1e6));
            else o.monkeyLevelFrames = static_cast<long>(n);
        } else if (a == "--help" || a == "-h") {
            // Help leaves by the same route as a bad option, with the usage text in place of an
            // error message.
            error = Usage();
            return std::nullopt;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // The flags add up as 0 or 1, so a sum above 1 means that at least two modes were chosen.
    if (o.autoplay + o.autoplayWalk + o.autoplayCycle > 1) {
        error = "--autoplay, --autoplay-walk and --autoplay-cycle cannot be combined";
        return std::nullopt;
    }
    // Tests whether a seed was given, not its value: seed 0 is a monkey run as well.
    if (o.monkey && (o.autoplay || o.autoplayWalk || o.autoplayCycle || o.checkLevels)) {
        error = "--monkey cannot be combined with --autoplay, --autoplay-walk, --autoplay-cycle or --check-levels";
        return std::nullopt;
    }
    return o;
}

// Returns 0 after a normal end, 1 when the store or host cannot be set up or an automatic player
// fails, and 2 for a monkey start outside the project's scenes. A level check returns its own
// result.
int Run(const RunOptions& options) {
    engine::RegisterEngineTypes(engine::TypeRegistry::Instance());
    game::RegisterGameTypes(engine::TypeRegistry::Instance());
    game::RegisterGameStartup();

    // Cleared before the handlers are installed: a request from an earlier Run does not end this
    // one, and a signal arriving during start-up is not wiped out.
    quitRequested = false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Comes ahead of the level check, so that --assets applies to it too.
    if (!options.assetsPath.empty()) engine::AssetDatabase::Instance().SetRoot(options.assetsPath);
    // The check runs on a store of its own: the player's progress is never opened.
    if (options.checkLevels) return CheckLevels(std::cout);

    // The monkey plays on a store of its own unless given one: the player's progress is never
    // played over by chance.
    std::filesystem::path monkeyStore;
    // The process id in the name keeps monkeys running side by side on separate files.
    if (options.monkey && options.storePath.empty())
        monkeyStore = std::filesystem::temp_directory_path() /
                      ("vacuum-valley-monkey-" + std::to_string(::getpid()) + ".db");
    const std::filesystem::path storePath =
        !monkeyStore.empty()        ? monkeyStore
        : options.storePath.empty() ? engine::SettingsStore::DefaultPath()
                                    : std::filesystem::path(options.storePath);
    std::string storeError;
    auto store = engine::SettingsStore::Open(storePath, &storeError);
    if (!store) {
        engine::Log::Error("Cannot open the stored settings at " + storePath.string() + ": " +
                           storeError);
        return 1;
    }
    // Ownership passes to Store here; the local pointer is empty from now on.
    engine::Store::Install(std::move(store));
    // Chosen here as in the settings panel: stored, so the next runs keep it.
    if (engine::QualityLevel level; engine::ParseQualityName(options.quality, level)) {
        engine::Store::SetInt(game::SaveKeys::GraphicsQualityKey(), static_cast<int>(level));
        engine::Store::Flush();
    }

    engine::ProjectSettings::Load();
    if (options.monkey && options.monkeyStart > 0) {
        const int count = static_cast<int>(engine::ProjectSettings::Instance().scenes.size());
        // Valid indices end at count - 1: with 5 scenes, 4 is accepted and 5 refused.
        if (options.monkeyStart >= count) {
            std::fprintf(stderr, "--monkey-start %d: the project has scenes 0 to %d\n", options.monkeyStart,
                         count - 1);
            return 2;
        }
        // Has to happen before the host starts, because start-up picks its scene from what the
        // store holds.
        Monkey::PrepareStore(options.monkeyStart);
    }
    engine::HostOptions hostOptions;
    hostOptions.windowed = !options.headless;
    // Headless with no picture asked for, nothing would look at the gathered frames: skip them.
    hostOptions.gatherFrames = !options.screenshotPath.empty() || options.stats;
    std::unique_ptr<engine::EngineHost> host = engine::EngineHost::Create(hostOptions);
    if (!host) return 1;
    if (options.stats) host->SetStatsLogInterval(kStatsInterval);

    std::unique_ptr<AutoplayWalk> walker;
    if (options.autoplayWalk) {
        // The bot plays the levels and watches its own progress: the walker only reports, and
        // stops a scene that holds it up far longer than any level takes to play.
        walker = std::make_unique<AutoplayWalk>(3, 6, 1200);
        host->SetInputSource(&walker->Source());
    }
    std::unique_ptr<AutoplayCycle> cycle;
    if (options.autoplayCycle) cycle = std::make_unique<AutoplayCycle>(3, 6);
    std::unique_ptr<Autoplay> bot;
    // The bot supplies the input in all three modes. The walker and the cycle watch its progress,
    // and its second argument is true for plain --autoplay alone.
    if (options.autoplay || options.autoplayWalk || options.autoplayCycle) {
        // The walk's levels need their delivery points fed before their end opens: the bot
        // plays them while the walker reports the cycle.
        bot = std::make_unique<Autoplay>(120, options.autoplay, options.skipIntro);
        host->SetInputSource(&bot->Source());
    }

    std::unique_ptr<Monkey> monkey;
    if (options.monkey) {
        MonkeyOptions m;
        m.seed = *options.monkey;
        m.levelFrames = options.monkeyLevelFrames;
        m.storePath = storePath;
        monkey = std::make_unique<Monkey>(m);
        host->SetInputSource(&monkey->Source());
        // It taps the rating popup's store link too: even in a window, links are only logged.
        engine::Application::SetHeadless(true);
    }

    host->Start(0);

    int exitCode = 0;
    engine::RunLimits limits;
    limits.frames = options.frames;
    // Gives a run without limits an end: 100000 frames cover five levels of the default 18000
    // frames and part of a sixth. An explicit --frames 0 counts as a limit and is left alone.
    if (monkey && !options.frames && !options.seconds) limits.frames = 100000;
    limits.seconds = options.seconds;
    limits.headlessFrameTime = options.headlessFrameTime;
    // Returning false ends the run. The callback writes `exitCode` by reference, and the code
    // below reads it once Run has returned.
    const long frames = host->Run(limits, [&](long frame) {
        if (quitRequested) return false;
        if (walker) {
            walker->Update();
            if (walker->Done()) {
                std::printf("autoplay-walk: the cycle is complete\n");
                return false;
            }
            if (walker->Failed()) {
                std::fprintf(stderr, "autoplay-walk failed: %s\n", walker->Failure().c_str());
                exitCode = 1;
                return false;
            }
        }
        if (cycle) {
            cycle->Update();
            if (cycle->Done()) {
                std::printf("autoplay-cycle: the cycle is complete after %.1f s of play: %s\n", engine::Time::Now(),
                            cycle->Summary().c_str());
                return false;
            }
            if (cycle->Failed()) {
                std::fprintf(stderr, "autoplay-cycle failed: %s\n", cycle->Failure().c_str());
                exitCode = 1;
                return false;
            }
        }
        if (bot) {
            bot->Update();
            // With a walker or cycle, one completed level is just a step on the way, so they
            // decide when the run is over.
            if (bot->Done() && !walker && !cycle) {
                std::printf("autoplay: level %d complete after %.1f s of play\n", bot->CompletedScene(),
                            engine::Time::Now());
                return false;
            }
            if (bot->Failed()) {
                std::fprintf(stderr, "autoplay failed: %s\n", bot->Failure().c_str());
                exitCode = 1;
                return false;
            }
        }
        if (monkey) {
            monkey->Update(frame);
            // The exit status is not set here; the verdict is taken after the host is gone.
            if (monkey->Failed()) return false;
        }
        // Comes last, so a frame on which a player ends the run requests no picture.
        if (!options.screenshotPath.empty() && frame == options.screenshotFrame)
            host->Render()->RequestScreenshot(options.screenshotPath);
        return true;
    });
    // Reached when a limit or a signal stopped the run early: an unfinished cycle counts as a
    // failure. If the bot failed, its message is already out.
    if (cycle && !cycle->Done() && !cycle->Failed() && !(bot && bot->Failed())) {
        std::fprintf(stderr, "autoplay-cycle failed: the run ended after %.1f s before the cycle was complete\n",
                     engine::Time::Now());
        exitCode = 1;
    }
    if (bot && !walker && !cycle && !bot->Done() && !bot->Failed()) {
        std::fprintf(stderr, "autoplay failed: the run ended after %.1f s before a level was complete\n",
                     engine::Time::Now());
        exitCode = 1;
    }
    bot.reset();
    // Skipped once a rule is broken. The last look can break one itself, which the Failed() test
    // below then reports.
    if (monkey && !monkey->Failed()) monkey->Finish(frames);
    host.reset();
    // After the host has gone, so values stored during its teardown are written as well.
    engine::Store::Flush();
    if (monkey) {
        // Errors while the last level is taken down count too.
        if (monkey->Failed()) {
            std::fprintf(stderr, "monkey: broke the rule '%s'\n", monkey->Failure().c_str());
            exitCode = 1;
        } else {
            std::printf("monkey: no rule broken; %s\n", monkey->Summary(frames).c_str());
        }
        monkey.reset();
    }
    // Set just for the monkey's own temporary store; a file named with --store stays. The store is
    // released before its files are removed, and the error code lets a side file that does not
    // exist pass without an exception.
    if (!monkeyStore.empty()) {
        engine::Store::Release();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", ".lock"})
            std::filesystem::remove(monkeyStore.string() + suffix, ec);
    }
    engine::Log::Info("Run ended after " + std::to_string(frames) + " frames.");
    return exitCode;
}

}  // namespace app
