// The performance counter and Sleep, over the monotonic clock.
#pragma once

#include <cstdint>

#include "platform/win32/win_types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);

// A manual clock for tests and tools: while it is on, the counter reads a
// count that only win_timer_advance and Sleep move (Sleep advances it instead
// of sleeping). Switching it on starts the count where the real clock stands.
void win_timer_set_manual(bool manual);
void win_timer_advance(int64_t nanoseconds);
