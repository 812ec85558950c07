#include "engine/core/frame_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/win_timer.h"

namespace {

// On the manual clock, which only Sleep and win_timer_advance move: the
// time a frame measures is the time it was given, whatever the machine's load.
class FrameTimerTest : public ::testing::Test {
protected:
    void SetUp() override { win_timer_set_manual(true); }
    void TearDown() override { win_timer_set_manual(false); }
};

// Makes the next timer_frame_factor measure `ms` milliseconds.
void pretend_elapsed(double ms)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    g_timer_frequency = frequency.QuadPart;
    QueryPerformanceCounter(&now);
    g_timer_last_count = now.QuadPart - int64_t(ms * 1e-3 * double(frequency.QuadPart));
}

TEST_F(FrameTimerTest, FactorBeforeTheFirstResetIsZero)
{
    g_timer_frequency = 0;
    EXPECT_EQ(timer_frame_factor(), 0.0f);
}

TEST_F(FrameTimerTest, ShortFramesCountAWholeMillisecond)
{
    g_timer_elapsed_ms = 0;
    pretend_elapsed(0.3);
    EXPECT_NEAR(timer_frame_factor(), 0.3 / 17.0, 0.002);
    EXPECT_EQ(g_timer_elapsed_ms, 1u);
}

TEST_F(FrameTimerTest, SecondTickOnThe63rdAnd126thFrameOf16Ms)
{
    g_timer_elapsed_ms = 0;
    std::vector<int> ticks;
    for (int call = 1; call <= 130; ++call) {
        pretend_elapsed(16.0);
        float factor = timer_frame_factor();
        EXPECT_NEAR(factor, 16.0 / 17.0, 0.01);
        if (g_second_tick) ticks.push_back(call);
        if (call == 63) {
            EXPECT_EQ(g_timer_elapsed_ms, 8u);
        }
        if (call == 125) {
            EXPECT_EQ(g_timer_elapsed_ms, 1000u);  // exactly 1000 is no tick
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{63, 126}));
}

TEST_F(FrameTimerTest, ResetKeepsTheSecondPhase)
{
    g_timer_elapsed_ms = 500;
    timer_reset();
    EXPECT_EQ(g_timer_elapsed_ms, 500u);
    EXPECT_GT(g_timer_frequency, 0);
    EXPECT_FLOAT_EQ(timer_frame_factor(), 1.0f / 17.0f);  // reset slept 1 ms
}

}  // namespace
