// The end of a child process a test started, waited for with a bound that
// only catches a hang (a broken path that never ends the child): one still
// running at the bound is killed, and the caller fails saying what it waited
// for.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

struct ChildEnd {
    bool in_time = false;  // false: killed at the bound, or its end could not be awaited
    int status = 0;        // as waitpid gives it
};

inline ChildEnd child_end(pid_t child, std::chrono::seconds bound)
{
    ChildEnd end;
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (ended >= 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wanted = {ended, POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&wanted, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        end.in_time = polled == 1;
        break;
    }
    if (ended >= 0) close(ended);
    if (!end.in_time) kill(child, SIGKILL);
    waitpid(child, &end.status, 0);
    return end;
}
