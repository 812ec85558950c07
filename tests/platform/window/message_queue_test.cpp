#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/window/termination_signal.h"
#include "platform/window/win_keys.h"
#include "platform/window/window_state.h"
#include "tests/platform/window/window_fixture.h"
#include "tests/thread_sleeps.h"

namespace {

using MessageQueue = WindowFixture;

TEST_F(MessageQueue, PeekTakesOneMessageAtATimeInOrder)
{
    for (UINT m = 0x400; m < 0x405; ++m) ASSERT_TRUE(PostMessageA(hwnd, m, m - 0x400, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, 0x400u);
    for (UINT m = 0x400; m < 0x405; ++m) {
        ASSERT_TRUE(pump_one(&msg));
        EXPECT_EQ(msg.message, m);
        EXPECT_EQ(g_received.size(), size_t(m - 0x400 + 1));
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersByWindowAndRange)
{
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    PostMessageA(nullptr, 0x401, 0, 0);
    PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0x400, 0x4FF, PM_NOREMOVE) == FALSE);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0x400, 0x4FF, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
}

TEST_F(MessageQueue, QuitFromPostQuitMessageWaitsForPendingMessages)
{
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    PostQuitMessage(7);
    PostMessageA(hwnd, WM_KEYUP, 'A', 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_KEYUP));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // Delivered once.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, PostedQuitKeepsItsPlace)
{
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    PostMessageA(hwnd, WM_QUIT, 0, 0);
    PostMessageA(hwnd, WM_KEYUP, 'A', 0);
    std::vector<MSG> all = take_all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].message, UINT(WM_QUIT));
    EXPECT_EQ(all[2].message, UINT(WM_KEYUP));
}

TEST_F(MessageQueue, CloseDestroysTheWindowAndQuitsWithoutHanging)
{
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
    PostMessageA(hwnd, WM_KEYDOWN, 'B', 0);  // dropped with the window
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    DispatchMessageA(&msg);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, UINT(WM_CLOSE));
    EXPECT_EQ(g_received[1].message, UINT(WM_DESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    // The recording procedure does not quit; the program's does.
    PostQuitMessage(0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_FALSE(PostMessageA(hwnd, WM_KEYDOWN, 'C', 0));
    size_t received = g_received.size();
    MSG late = {hwnd, WM_KEYDOWN, 'C', 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&late), 0);
    EXPECT_EQ(g_received.size(), received);
    // The SDL window stays for the closing frames.
    EXPECT_NE(window_sdl_handle(hwnd), nullptr);
}

// Whether the thread is asleep in a system call that sleeps for a time (as
// SDL_Delay does while SDL waits for events on a driver that has no wait).
bool asleep_in_a_timed_sleep(pid_t thread)
{
    std::ifstream current("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    current >> number;
    return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

// The wait for input with input already queued, and how many times the
// thread slept in it. A watcher wakes the wait the moment it sleeps, so a
// wait that sleeps before it looks at the queue is seen at once, not at its
// limit.
DWORD wait_for_queued_input(DWORD limit_ms, long* slept)
{
    const pid_t waiting = pid_t(syscall(SYS_gettid));
    std::atomic<bool> returned{false};
    std::thread waker([waiting, &returned] {
        while (!returned && !asleep_in_a_timed_sleep(waiting)) usleep(100);
        if (!returned) sdl_events_wake();
    });
    const long sleeps = thread_sleeps();
    const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, limit_ms, QS_ALLINPUT);
    *slept = thread_sleeps() - sleeps;
    returned = true;
    waker.join();
    return woken;
}

// The wait for input ends with the first message queued: one already there
// (left queued) or the quit, taken without sleeping, or SDL input coming
// from another thread; with none it lasts its limit. The stand-in has no
// objects to wait on. The limits of the waits that must end are bounds only
// a hang reaches.
TEST_F(MessageQueue, WaitForInputEndsAtAMessageOrAtItsLimit)
{
    using std::chrono::steady_clock;
    constexpr DWORD LIMIT_MS = 10000;
    const auto start = steady_clock::now();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 60, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(50));

    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    long slept = 0;
    EXPECT_EQ(wait_for_queued_input(LIMIT_MS, &slept), WAIT_OBJECT_0);
    EXPECT_EQ(slept, 0) << "the wait slept with a key already queued";
    MSG msg;
    ASSERT_TRUE(pump_one(&msg));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));

    PostQuitMessage(3);
    EXPECT_EQ(wait_for_queued_input(LIMIT_MS, &slept), WAIT_OBJECT_0);
    EXPECT_EQ(slept, 0) << "the wait slept with the quit already posted";
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);

    std::thread closer([id = sdl_id()] {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&event);
    });
    const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, LIMIT_MS, QS_ALLINPUT);
    closer.join();
    EXPECT_EQ(woken, WAIT_OBJECT_0);
    ASSERT_TRUE(pump_one(&msg));
    EXPECT_EQ(msg.message, UINT(WM_CLOSE));

    HANDLE object = nullptr;
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &object, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

// A request to end that comes while the wait for input sleeps wakes it at
// once, with the window's close queued, long before the wait's limit (the
// watcher would end the process without the line at 400 ms).
TEST(MessageQueueAndSignals, ARequestToEndWakesTheWaitForInput)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            termination_signal_install();
            WNDCLASSA window_class = {};
            window_class.lpfnWndProc = recording_proc;
            window_class.lpszClassName = "TEST";
            RegisterClassA(&window_class);
            if (!CreateWindowExA(0, "TEST", "test", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr))
                _exit(2);
            const pid_t waiting = pid_t(syscall(SYS_gettid));
            std::thread requester([waiting] {
                int tries = 0;
                while (!asleep_in_a_timed_sleep(waiting) && tries++ < 10000) usleep(1000);
                std::fprintf(stderr, "the request came %s\n", tries <= 10000 ? "in the wait's sleep" : "late");
                kill(getpid(), SIGTERM);
            });
            const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, 30000, QS_ALLINPUT);
            requester.join();
            MSG msg;
            const bool closed = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_CLOSE;
            std::fprintf(stderr, "woken %s, %s\n", woken == WAIT_OBJECT_0 ? "by input" : "at the limit",
                         closed ? "the close queued" : "no close");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "the request came in the wait's sleep\nwoken by input, the close queued\n");
}

TEST_F(MessageQueue, AltF4ClosesButF4AloneAndF10DoNot)
{
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, 0);
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F10, LPARAM(KEYDATA_ALT_DOWN));
    EXPECT_TRUE(g_received.empty());
    EXPECT_TRUE(IsWindow(hwnd));
    DefWindowProcA(hwnd, WM_SYSKEYDOWN, VK_F4, LPARAM(1 | KEYDATA_ALT_DOWN));
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, UINT(WM_CLOSE));
    EXPECT_EQ(g_received[1].message, UINT(WM_DESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageQueue, RejectsUnknownWindowsAndClasses)
{
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_KEYDOWN, 0, 0));
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    EXPECT_EQ(CreateWindowExA(0, "NOPE", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    WNDCLASSA same = {};
    same.lpfnWndProc = recording_proc;
    same.lpszClassName = "test";  // names ignore case
    EXPECT_EQ(RegisterClassA(&same), 0);
    EXPECT_EQ(window_sdl_handle(reinterpret_cast<HWND>(0x1234)), nullptr);
}

}  // namespace
