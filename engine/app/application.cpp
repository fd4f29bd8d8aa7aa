/*
 * Answers device questions (memory, local date), opens links and keeps the pause state, all in
 * static members shared by the whole process. A positive test override is returned before the
 * system is asked. Links pass a check of scheme, length and characters before a separate opener
 * process gets them. Pause reasons are bits in one mask, and only changes of that mask touch the
 * game clock or reach the world's components.
 */
#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

extern char** environ;

namespace engine {

void Application::SetTargetFrameRate(int fps) { targetFrameRate = fps; }

void Application::SetSystemMemoryOverride(int megabytes) {
    memoryOverride = megabytes > 0 ? megabytes : 0;
}

int Application::SystemMemorySize() {
    if (memoryOverride > 0) return memoryOverride;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell, so 0 here means the size is unknown.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplied as long long so the byte count fits where long is 32 bits: 2097152 pages of 4096
    // bytes are 8589934592 bytes, or 8192 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

void Application::SetTodayOverride(int yyyymmdd) { todayOverride = yyyymmdd > 0 ? yyyymmdd : 0; }

int Application::TodayLocalDate() {
    if (todayOverride > 0) return todayOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return 0;
    // tm_year counts from 1900 and tm_mon from 0, so 31 January 2024 is 2024 * 10000 + 1 * 100 +
    // 31 = 20240131.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

bool Application::IsSafeLink(std::string_view url) {
    auto startsWith = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!(startsWith("https://") || startsWith("http://") || startsWith("market://"))) return false;
    if (url.size() > 2048) return false;
    for (char c : url) {
        // Unsigned, so bytes of UTF-8 text (0x80 and up) do not turn negative and fall under the
        // control-character test.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    }
    return true;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsSafeLink(url)) {
        Log::Warning("Refused to open the link \"" + std::string(url) +
                     "\": only http, https and store links are opened.");
        return false;
    }
    // Kept before the headless check, so a run without a desktop can still read which link was
    // asked for. The copy also gives the argument list below a terminated, writable string, which
    // a string_view does not promise.
    lastOpened = std::string(url);
    if (isHeadless) {
        Log::Info("Would open " + lastOpened);
        return true;
    }
    // No shell: the opener gets the link as its only argument.
    std::string opener = "xdg-open";
    char* argv[] = {opener.data(), lastOpened.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        // Said once: a desktop without an opener will not grow one during the run.
        if (!openerMissingReported)
            Log::Warning("Links cannot be opened on this desktop: it has no opener (xdg-open). "
                         "Not opened: " + lastOpened);
        openerMissingReported = true;
        return false;
    }
    // Reap it later without blocking the frame.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

void Application::SetPaused(PauseReason reason, bool paused) {
    const uint8_t bit = static_cast<uint8_t>(reason);
    // Background is left out: it pauses the application but leaves the time scale alone.
    const uint8_t clock = static_cast<uint8_t>(PauseReason::Menu) | static_cast<uint8_t>(PauseReason::Popup);
    const uint8_t before = pauseReasons;
    pauseReasons = paused ? (pauseReasons | bit) : (pauseReasons & ~bit);
    if (pauseReasons == before) return;
    // The scale is saved when the first clock-stopping reason arrives and given back when the last
    // one goes. At scale 1.5, Menu takes the mask from 0 to 2 and saves 1.5; Popup makes it 6 and
    // saves nothing, or the saved scale would become 0; clearing both brings 1.5 back.
    if (!(before & clock) && (pauseReasons & clock)) {
        scaleBeforePause = Time::TimeScale();
        Time::SetTimeScale(0);
    } else if ((before & clock) && !(pauseReasons & clock)) {
        Time::SetTimeScale(scaleBeforePause);
    }
    // Components hear only of the change between no reason and some reason, so a popup over an
    // open menu sends nothing.
    if ((before != 0) != (pauseReasons != 0))
        if (World* world = World::InstanceOrNull()) world->BroadcastApplicationPause(pauseReasons != 0);
}

void Application::ResetPause() {
    // The clock gets its scale back only if a menu or popup had stopped it; otherwise
    // scaleBeforePause may be left from an earlier pause.
    if (pauseReasons & (static_cast<uint8_t>(PauseReason::Menu) | static_cast<uint8_t>(PauseReason::Popup)))
        Time::SetTimeScale(scaleBeforePause);
    pauseReasons = 0;
}

}  // namespace engine
