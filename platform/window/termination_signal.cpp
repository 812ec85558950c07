#include "platform/window/termination_signal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/window/process_streams.h"

namespace {

// Set by the signal handler: a lock-free atomic, safe to store from there.
std::atomic<bool> g_pending{false};
std::atomic<bool> g_requested{false};  // a request came this run, taken or not
static_assert(std::atomic<bool>::is_always_lock_free);
int g_wake[2] = {-1, -1};  // the handler writes a byte; the watcher reads it
std::atomic<const char* (*)()> g_last_words{nullptr};
std::atomic<void (*)()> g_waker{nullptr};
std::atomic<bool> g_ending{false};
std::atomic<bool> g_saves_lost_said{false};
sigset_t g_given_mask;  // the mask the program started with, set before any thread

// The requests to end: blocked in every thread but the watcher, so that one
// comes whatever the others are doing (a thread held inside a system call
// runs no handler until the call returns).
sigset_t termination_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
    return signals;
}

// The last words of a request that came before the program set any: it
// ends without saving, whatever words are set while it waits to be taken.
const char* no_last_words() { return nullptr; }

void on_request(int)
{
    const char* (*none_set)() = nullptr;
    g_last_words.compare_exchange_strong(none_set, no_last_words);
    g_pending.store(true);
    g_requested.store(true);
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_wake[1], &byte, 1);
    errno = saved_errno;
}

// Says the last words: `status`, or the status of lost saves when they lose
// some (said once, with what was lost, whichever thread comes to it).
int status_after_last_words(int status)
{
    const char* (*last_words)() = g_last_words.load();
    const char* lost = last_words ? last_words() : nullptr;
    if (!lost) return status;
    if (!g_saves_lost_said.exchange(true))
        std::fprintf(stderr, "The game ends %s (exit status %d)\n", lost, TERMINATION_SAVES_LOST_STATUS);
    return TERMINATION_SAVES_LOST_STATUS;
}

// The last words, then the end; a second caller waits for the first one's end.
[[noreturn]] void end_process(int status)
{
    if (!g_ending.exchange(true)) _exit(status_after_last_words(status));
    for (;;) pause();
}

// Waits for a request, then for the program to take it and end. The
// handler runs here, or on a thread a library made with the signals
// unblocked, which passes the request on through the pipe.
void watch()
{
    const sigset_t signals = termination_signals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    char byte;
    while (read(g_wake[0], &byte, 1) != 1)
        if (errno != EINTR) return;
    if (void (*wake)() = g_waker.load()) wake();
    const auto signalled = std::chrono::steady_clock::now();
    const auto grace_end = signalled + std::chrono::milliseconds(TERMINATION_GRACE_MS);
    while (g_pending.load() && std::chrono::steady_clock::now() < grace_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!g_pending.load()) std::this_thread::sleep_until(signalled + std::chrono::milliseconds(TERMINATION_LIMIT_MS));
    end_process(0);
}

// `fd`, moved above the standard streams when it took the number of one
// that was closed (the program makes sure of them after the handling is in).
int above_the_streams(int fd)
{
    if (fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

// Handles `number` unless it came in ignored and `keep_ignored` says so.
void handle(int number, bool keep_ignored, const struct sigaction& action)
{
    struct sigaction previous = {};
    if (keep_ignored && sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    sigaction(number, &action, nullptr);
}

}  // namespace

void termination_signal_install()
{
    if (g_wake[0] >= 0 || pipe2(g_wake, O_CLOEXEC) != 0) return;
    for (int& end : g_wake) end = above_the_streams(end);
    // Without both ends the requests are left to the system, as without a pipe.
    if (g_wake[0] < 0 || g_wake[1] < 0) {
        for (int& end : g_wake) {
            if (end >= 0) close(end);
            end = -1;
        }
        return;
    }
    fcntl(g_wake[1], F_SETFL, O_NONBLOCK);
    const sigset_t signals = termination_signals();
    pthread_sigmask(SIG_BLOCK, &signals, &g_given_mask);
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_request;
    action.sa_flags = SA_RESTART;
    handle(SIGTERM, false, action);
    handle(SIGINT, true, action);
    handle(SIGHUP, true, action);
    // The watcher last: a request waits for it, handled. A new thread may
    // open descriptors as it starts (a sanitizer's runtime does), which
    // would take the numbers of closed streams: those are filled first.
    process_streams_prepare();
    std::thread(watch).detach();
}

bool termination_signal_set_last_words(const char* (*last_words)())
{
    const char* (*current)() = g_last_words.load();
    while (current != no_last_words)
        if (g_last_words.compare_exchange_weak(current, last_words)) return true;
    return false;
}

void termination_signal_set_waker(void (*wake)()) { g_waker.store(wake); }

sigset_t termination_signal_given_mask()
{
    if (g_wake[0] >= 0) return g_given_mask;
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

bool termination_signal_pending() { return g_pending.load(); }

bool termination_signal_requested() { return g_requested.load(); }

bool termination_signal_take() { return g_pending.exchange(false); }

int termination_end_status(int status) { return g_requested.load() ? status_after_last_words(status) : status; }

void termination_end_now(const char* why, int status)
{
    std::fprintf(stderr, "%s\n", why);
    end_process(status);
}
