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
