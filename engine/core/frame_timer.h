// The frame timer that scales every animation step (1.0 = one 17 ms frame).
#pragma once

#include <cstdint>

extern int64_t g_timer_frequency;
extern int64_t g_timer_last_count;
extern uint32_t g_timer_elapsed_ms;
extern uint8_t g_second_tick;

void timer_start();
void timer_reset();
// Milliseconds since the previous call (or timer_reset) divided by 17;
// 0 until the timer has been reset once.
float timer_frame_factor();
