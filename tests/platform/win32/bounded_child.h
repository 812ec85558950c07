// Waits for child processes that never outlast their bound: a child held for
// good (a broken signal path, a save that never returns) is killed and the
// test fails saying what it waited for, instead of hanging until the
// suite's time limit.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

using ChildBound = std::chrono::steady_clock::time_point;

// How long a test waits for a child to be ready or to end.
constexpr std::chrono::seconds CHILD_BOUND{30};

// Whether `fd` can be read before `bound`: a byte, a pipe's end, or the end
// of the process a pidfd names.
inline bool readable_before(int fd, ChildBound bound)
{
    for (;;) {
        using std::chrono::milliseconds;
        const auto left = std::chrono::ceil<milliseconds>(bound - std::chrono::steady_clock::now());
        pollfd wanted = {fd, POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&wanted, 1, int(left.count())) : 0;
        if (polled >= 0 || errno != EINTR) return polled == 1;
    }
}

// The wait status of `child` once it has ended, when that is before
// `bound`; else the child is killed and reaped, and none.
inline std::optional<int> child_ended_before(pid_t child, ChildBound bound)
{
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (ended < 0) ADD_FAILURE() << "pidfd_open: " << std::strerror(errno) << ": the child's end cannot be awaited";
    const bool in_time = ended >= 0 && readable_before(ended, bound);
    if (ended >= 0) close(ended);
    if (!in_time) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!in_time) return std::nullopt;
    return status;
}

// Whether `child` has ended, left to be reaped.
inline bool child_has_ended(pid_t child)
{
    siginfo_t info{};
    return waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// child_ended_before within CHILD_BOUND from now, failing the test with `awaited`
// (what the child was to do) when it does not end.
inline std::optional<int> child_ended_in_time(pid_t child, const char* awaited)
{
    const std::optional<int> status = child_ended_before(child, std::chrono::steady_clock::now() + CHILD_BOUND);
    if (!status) ADD_FAILURE() << "the child did not " << awaited << " within " << CHILD_BOUND.count() << " s";
    return status;
}
