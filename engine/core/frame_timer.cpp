#include "engine/core/frame_timer.h"

#include "platform/win32/win_timer.h"

int64_t g_timer_frequency = 0;
int64_t g_timer_last_count = 0;
uint32_t g_timer_elapsed_ms = 0;
uint8_t g_second_tick = 0;

namespace {
// Read once at start-up by timer_start; nothing reads them back.
int64_t g_start_frequency = 0;
int64_t g_start_count = 0;
}  // namespace

void timer_start()
{
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    g_start_frequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    g_start_count = value.QuadPart;
}

void timer_reset()
{
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    g_timer_frequency = value.QuadPart;
    QueryPerformanceCounter(&value);
    g_timer_last_count = value.QuadPart;
    Sleep(1);
}

float timer_frame_factor()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    int64_t ticks = now.QuadPart - g_timer_last_count;
    g_timer_last_count = now.QuadPart;
    // Before the first reset there is no frequency to divide by.
    if (g_timer_frequency <= 0) return 0.0f;

    float ms = float(double(ticks * 1000) / double(g_timer_frequency));
    int64_t whole = int64_t(ms);
    if (whole < 1) whole = 1;
    g_timer_elapsed_ms += uint32_t(whole);
    if (g_timer_elapsed_ms > 1000) {
        g_second_tick = 1;
        g_timer_elapsed_ms %= 1000;
    } else {
        g_second_tick = 0;
    }
    return ms * 0.05882353f;
}
