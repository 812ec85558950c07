// A child process whose system calls of some kinds are shown to the test
// before they run (seccomp's user notification): the test fails the one it
// picks with the error a file system gives now and then (an interrupted
// read, no unnamed files), does its work in another way (a short read), or
// does another process's work at the very moment the call is made.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/win32/bounded_child.h"

// The child's status when the hook could not be set.
constexpr int SYSTEM_CALL_HOOK_FAILED = 99;

// The child's status when this kernel does not know a flag the hook asks
// for (the listener needs Linux 5.0, a call held as on a disk 5.19): the
// test cannot run here.
constexpr int SYSTEM_CALL_HOOK_REFUSED = 97;

// The child's status when it made more hooked calls than any sound body
// makes: a loop that never ends (a call retried for ever) ends the child
// instead of spinning.
constexpr int SYSTEM_CALL_HOOK_RUNAWAY = 98;
constexpr long SYSTEM_CALL_HOOK_MOST_CALLS = 100000;

// What a decision returns to let the call run as made.
constexpr long long SYSTEM_CALL_RUNS = -1000000;

// What a decision returns to hold the call for good, as a disk that has
// stalled does: it is never answered, and the hook goes on to the next
// call (only the end of the process ends the held one).
constexpr long long SYSTEM_CALL_HELD_FOR_GOOD = -1000001;

// What becomes of a call: SYSTEM_CALL_RUNS, SYSTEM_CALL_HELD_FOR_GOOD,
// -errno to fail it with, or the result it gives without running (the work
// done by the decision itself).
using SystemCallDecision = std::function<long long(const seccomp_data&)>;

// How a call shown to the decision waits for it: as a call into a slow
// file system does, which no handled signal interrupts (only a kill ends
// it), or one a handled signal interrupts.
enum class HeldCall { Interruptible, AsOnADisk };

// Shows `decide` each of the calls (__NR_ numbers) that the child's main
// thread makes, in another thread of the child (whose memory and open files
// are the main thread's), and does what it decides.
inline void system_call_hook_install(const std::vector<long>& calls, const SystemCallDecision& decide,
                                     HeldCall held = HeldCall::Interruptible)
{
    // Handed over by an atomic, whose wait and wake make no call but futex:
    // a hooked call made on the way (a sanitizer's write) would wait for ever
    // for a listener not yet told its descriptor.
    const auto listener = std::make_shared<std::atomic<int>>(-1);
    std::thread([decide, listener] {
        listener->wait(-1);
        const int fd = listener->load();
        for (long calls_seen = 0;; calls_seen++) {
            if (calls_seen > SYSTEM_CALL_HOOK_MOST_CALLS) _exit(SYSTEM_CALL_HOOK_RUNAWAY);
            seccomp_notif made;
            std::memset(&made, 0, sizeof made);
            if (ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &made) != 0) {
                if (errno == EINTR) continue;
                // A call nobody answers would hold the child for ever.
                _exit(SYSTEM_CALL_HOOK_FAILED);
            }
            seccomp_notif_resp answer;
            std::memset(&answer, 0, sizeof answer);
            answer.id = made.id;
            const long long decision = decide(made.data);
            if (decision == SYSTEM_CALL_HELD_FOR_GOOD) continue;
            if (decision == SYSTEM_CALL_RUNS)
                answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            else if (decision < 0)
                answer.error = int(decision);
            else
                answer.val = decision;
            ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
        }
    }).detach();
    // The call's number, then one test a call, then "let it run" and "show it".
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (size_t i = 0; i < calls.size(); i++)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(calls[i]), uint8_t(calls.size() - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog program = {uint16_t(filter.size()), filter.data()};
    // Set after the thread is made: the filter holds for this thread only.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(SYSTEM_CALL_HOOK_FAILED);
    const unsigned long flags = SECCOMP_FILTER_FLAG_NEW_LISTENER |
                                (held == HeldCall::AsOnADisk ? SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV : 0);
    const long fd = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &program);
    if (fd < 0) _exit(errno == EINVAL ? SYSTEM_CALL_HOOK_REFUSED : SYSTEM_CALL_HOOK_FAILED);
    listener->store(int(fd));
    listener->notify_one();
}

// The status run_with_system_call_hook gives for a child that did not end
// within its bound (killed then, the test failed saying so).
constexpr int SYSTEM_CALL_HOOK_CHILD_HELD = 95;

// Runs `body` in a child process with the hook installed; the child's exit
// status (body's result), or 128 + the signal that ended it, or
// SYSTEM_CALL_HOOK_CHILD_HELD.
inline int run_with_system_call_hook(const std::vector<long>& calls, const SystemCallDecision& decide,
                                     const std::function<int()>& body)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // A test program stopped (a time limit, Ctrl-C) takes its child along.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(SYSTEM_CALL_HOOK_FAILED);
        system_call_hook_install(calls, decide);
        _exit(body());
    }
    const std::optional<int> ended = child_ended_in_time(child, "end its hooked run");
    if (!ended) return SYSTEM_CALL_HOOK_CHILD_HELD;
    return WIFEXITED(*ended) ? WEXITSTATUS(*ended) : 128 + WTERMSIG(*ended);
}

// The path that descriptor `fd` of this process has open.
inline std::string system_call_hook_open_path(unsigned long long fd)
{
    char path[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length < 0 ? std::string() : std::string(path, size_t(length));
}
