#include "platform/win32/win_timer.h"

#include <gtest/gtest.h>

TEST(WinTimerTest, CounterAdvancesAtTheStatedFrequencyAcrossASleep)
{
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    double ms = double(after.QuadPart - before.QuadPart) * 1000.0 / double(frequency.QuadPart);
    EXPECT_GE(ms, 19.0);
}

TEST(WinTimerTest, ManualClockMovesOnlyWhenAdvancedOrSlept)
{
    win_timer_set_manual(true);
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    QueryPerformanceCounter(&now);
    EXPECT_EQ(now.QuadPart, start.QuadPart);
    win_timer_advance(17000000);
    Sleep(1000); // returns at once: the count moves instead
    QueryPerformanceCounter(&now);
    EXPECT_EQ(now.QuadPart - start.QuadPart, 1017000000);
    // Back on the real clock, none of the manual hour is kept: only a hang
    // makes the real time since the start reach a minute.
    win_timer_advance(3600000000000);
    win_timer_set_manual(false);
    QueryPerformanceCounter(&now);
    EXPECT_LT(now.QuadPart - start.QuadPart, 60000000000);
}
