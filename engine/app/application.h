#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Process-wide application services: frame rate target, device memory, store links, quit.
class Application {
public:
    static void SetTargetFrameRate(int fps);  // <= 0: unlimited
    static int TargetFrameRate() { return targetFrameRate; }
    // Physical memory in MB, as the device reports it; tests may pretend another size.
    static int SystemMemorySize();
    static void SetSystemMemoryOverride(int megabytes);  // <= 0 clears it
    // Today's date on the device's local calendar as yyyymmdd (20240131), so later days compare
    // greater; tests may pretend another day.
    static int TodayLocalDate();
    static void SetTodayOverride(int yyyymmdd);  // <= 0 clears it

    // Opens an http, https or app-store ("market:") link with the desktop's opener, without a
    // shell. Anything else is refused with a warning. Headless runs only log the link.
    static bool OpenURL(std::string_view url);
    static bool IsSafeLink(std::string_view url);
    static void SetHeadless(bool headless) { isHeadless = headless; }
    static bool IsHeadless() { return isHeadless; }
    static const std::string& LastOpenedURL() { return lastOpened; }

    // Why the game stands still. Each reason is set and cleared on its own. While any is set the
    // application is paused: components heard OnApplicationPause(true) when the first was set
    // and hear OnApplicationPause(false) when the last is cleared (their input comes back as
    // it was). A menu or a popup also stops the game clock, and gives back its scale after.
    enum class PauseReason : uint8_t { Background = 1, Menu = 2, Popup = 4 };
    static void SetPaused(PauseReason reason, bool paused);
    static bool IsPaused() { return pauseReasons != 0; }
    static bool IsPaused(PauseReason reason) { return (pauseReasons & static_cast<uint8_t>(reason)) != 0; }
    // A new run starts unpaused, without telling anyone.
    static void ResetPause();

    // Wall-clock seconds the host took to make the last frame, pacing sleeps left out (0 before
    // the first); the game picks its picture quality from it.
    static double FrameWorkSeconds() { return frameWorkSeconds; }
    static void ReportFrameWork(double seconds) { frameWorkSeconds = seconds > 0 ? seconds : 0; }

    static void Quit() { quitRequested = true; }
    static bool QuitRequested() { return quitRequested; }
    static void ResetQuit() { quitRequested = false; }

private:
    static inline int targetFrameRate = 60;
    static inline int memoryOverride = 0;
    static inline int todayOverride = 0;
    static inline bool isHeadless = true;
    static inline bool quitRequested = false;
    static inline std::string lastOpened;
    static inline bool openerMissingReported = false;
    static inline uint8_t pauseReasons = 0;
    static inline double frameWorkSeconds = 0;
    static inline float scaleBeforePause = 1;
};

}  // namespace engine
