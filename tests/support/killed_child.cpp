/*
 * Forks a child that works on a store file and reports one byte through a pipe; the parent waits
 * for that byte, then kills the child.
 */
#include "tests/support/killed_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/store/settings_store.h"

namespace testsupport {

std::string RunThenKill(const std::filesystem::path& storePath, const std::function<bool()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        auto store = engine::SettingsStore::Open(storePath);
        // _exit skips the exit handlers and stream buffers inherited from the parent.
        if (!store) _exit(2);
        engine::Store::Install(std::move(store));
        const char done = work() ? 1 : 3;
        if (::write(pipeFds[1], &done, 1) != 1) _exit(4);
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char done = 0;
    // Yields no byte if the child exits early, which requires the parent's write end to be closed
    // already.
    const bool told = ::read(pipeFds[0], &done, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    if (!told) return "the child ended before reporting (status " + std::to_string(status) + ")";
    if (done != 1) return "the child could not get there";
    return {};
}

}  // namespace testsupport
