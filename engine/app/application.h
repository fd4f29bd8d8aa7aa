#pragma once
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
};

}  // namespace engine
