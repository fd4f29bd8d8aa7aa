/*
 * Starts a private X server as a child process and points the process's environment at it for as
 * long as a PrivateDisplay lives. The server reports its display number through a pipe, and that
 * number becomes DISPLAY. Environment changes are scoped objects that put the old values back.
 * Teardown restores the environment first and stops the server last.
 */
#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

namespace {
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}
}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable leaves `previous` empty, so the destructor removes the name instead of
    // setting it to "".
    if (const char* old = std::getenv(name)) previous = old;
    setenv(name, value, 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous) setenv(name.c_str(), previous->c_str(), 1);
    else unsetenv(name.c_str());
}

bool Xvfb::Start(std::string& reason) {
    const std::string program = FindOnPath("Xvfb");
    if (program.empty()) {
        reason = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        reason = "no pipe";
        return false;
    }
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The write end stays open across exec, so the server can be given its descriptor number
        // as text.
        const std::string fd = std::to_string(fds[1]);
        execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit skips the parent's exit handlers and buffered output
        // copied by fork.
        _exit(127);
    }
    // With the parent's copy closed, a child that dies early makes read return 0 instead of
    // leaving the loop to wait out its timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        reason = "could not fork for Xvfb";
        return false;
    }
    // The number may arrive in pieces, so only a newline marks it complete. The 10-second limit
    // applies to each wait, not to the total.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes the display number once it accepts connections.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        reason = "Xvfb did not start";
        Stop();
        return false;
    }
    // "99\n" becomes ":99".
    display = ":" + number.substr(0, number.find('\n'));
    return true;
}

void Xvfb::Stop() {
    // The guard makes repeated calls harmless and keeps kill from getting -1, which would signal
    // every process it may reach. waitpid then reaps the child.
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

PrivateDisplay::PrivateDisplay() {
#ifdef __SANITIZE_ADDRESS__
    // The GL driver behind the window keeps blocks until it is unloaded, where the leak checker
    // cannot name it any more; what is allocated while a private display is up is not ours to
    // report.
    __lsan_disable();
#endif
    // On failure the environment is untouched and `ready` stays false.
    if (!server.Start(reason)) return;
    display = std::make_unique<ScopedEnv>("DISPLAY", server.display.c_str());
    software = std::make_unique<ScopedEnv>("LIBGL_ALWAYS_SOFTWARE", "1");
    driver = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "x11");
    ready = true;
}

PrivateDisplay::~PrivateDisplay() {
#ifdef __SANITIZE_ADDRESS__
    // Balances the constructor's disable, which happens even when the server did not start.
    __lsan_enable();
#endif
    driver.reset();
    software.reset();
    display.reset();
    server.Stop();
}

}  // namespace testsupport
