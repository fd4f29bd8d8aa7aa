#pragma once
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// A private X server on a display it picks itself (-displayfd), so parallel test processes never
// fight over a display number.
class Xvfb {
public:
    ~Xvfb() { Stop(); }
    // False with the reason when there is no Xvfb or it does not come up.
    bool Start(std::string& reason);
    void Stop();

    std::string display;

private:
    pid_t pid = -1;
};

// A private X server made the process's display, with Mesa's software renderer and SDL's X11
// driver, for window tests. Tests skip with SkipReason() when it could not start.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    bool Ready() const { return ready; }
    const std::string& SkipReason() const { return reason; }

private:
    Xvfb server;
    std::unique_ptr<ScopedEnv> display, software, driver;
    std::string reason;
    bool ready = false;
};

}  // namespace testsupport
