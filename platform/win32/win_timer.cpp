#include "platform/win32/win_timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manual_count{0};

int64_t real_count()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return FALSE;
    count->QuadPart = g_manual ? g_manual_count.load() : real_count();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000;  // the counter counts nanoseconds
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (g_manual) {
        win_timer_advance(static_cast<int64_t>(milliseconds) * 1000000);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void win_timer_set_manual(bool manual)
{
    if (manual && !g_manual)
        g_manual_count = real_count();
    g_manual = manual;
}

void win_timer_advance(int64_t nanoseconds)
{
    g_manual_count += nanoseconds;
}
