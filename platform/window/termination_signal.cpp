#include "platform/window/termination_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

volatile sig_atomic_t g_pending = 0;
int g_wake[2] = {-1, -1};  // the handler writes a byte; the watcher reads it
std::atomic<void (*)()> g_last_words{nullptr};

void on_request(int)
{
    g_pending = 1;
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_wake[1], &byte, 1);
    errno = saved_errno;
}

// Waits for a request, then for the program to take it and end.
void watch()
{
    char byte;
    while (read(g_wake[0], &byte, 1) != 1)
        if (errno != EINTR) return;
    const auto signalled = std::chrono::steady_clock::now();
    const auto grace_end = signalled + std::chrono::milliseconds(TERMINATION_GRACE_MS);
    while (g_pending && std::chrono::steady_clock::now() < grace_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!g_pending)
        std::this_thread::sleep_until(signalled + std::chrono::milliseconds(TERMINATION_LIMIT_MS));
    // A program that has not made its saves by now has them made here.
    if (void (*last_words)() = g_last_words.load()) last_words();
    _exit(0);
}

}  // namespace

void termination_signal_install()
{
    if (g_wake[0] >= 0 || pipe2(g_wake, O_CLOEXEC) != 0) return;
    fcntl(g_wake[1], F_SETFL, O_NONBLOCK);
    std::thread(watch).detach();
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_request;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void termination_signal_set_last_words(void (*last_words)()) { g_last_words = last_words; }

bool termination_signal_pending() { return g_pending != 0; }

bool termination_signal_take()
{
    if (!g_pending) return false;
    g_pending = 0;
    return true;
}
