// Real X11 input: a private Xvfb server, events sent with xdotool (XTest).
// Skips where either program is missing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"
#include "tests/platform/window/xvfb_session.h"

namespace {

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class X11Events : public ::testing::Test {
protected:
    // One server for the process: SDL keeps its display connection.
    static inline pid_t server = -1;
    HWND hwnd = nullptr;

    static void SetUpTestSuite()
    {
        if (on_path("Xvfb") && on_path("xdotool")) start_server();
    }

    static void TearDownTestSuite() { xvfb_stop(&server); }

    void SetUp() override
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        if (server <= 0) GTEST_SKIP() << "Xvfb is installed but did not start here";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = quiet_proc;
        window_class.lpszClassName = "X11TEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_test_set_desktop_size(1024, 768);
        hwnd = CreateWindowExA(0, "X11TEST", "x11", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        // Without a window manager the keyboard follows the pointer. (No
        // --sync: it would wait for a move that never comes when the
        // pointer is already there.)
        ASSERT_EQ(xdotool({"mousemove", "100", "100"}), 0);
        take_until(WM_NULL, 100);
    }

    void TearDown() override
    {
        if (hwnd) window_close_all();
    }

    // The server ends by itself once this process's connection closes.
    static void start_server()
    {
        std::string display;
        server = xvfb_start(&display);
        if (server > 0) setenv("DISPLAY", display.c_str(), 1);
    }

    static int xdotool(const std::vector<std::string>& arguments) { return run_xdotool(arguments, -1); }

    // (Its output goes to a file of the temporary folder, which std::tmpfile()
    // would take in /tmp whatever $TMPDIR says.)
    static std::string xdotool_output(const std::vector<std::string>& arguments)
    {
        std::string path = (std::filesystem::temp_directory_path() / "xdotool_output_XXXXXX").string();
        const int descriptor = mkstemp(path.data());
        if (descriptor < 0) return "";
        unlink(path.c_str());
        FILE* file = fdopen(descriptor, "w+");
        if (!file) {
            close(descriptor);
            return "";
        }
        run_xdotool(arguments, fileno(file));
        std::rewind(file);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, file)) output += buffer;
        std::fclose(file);
        return output;
    }

    // Takes messages until one with this number arrives, or the time is up
    // (by default a bound only a hang reaches).
    static std::vector<MSG> take_until(UINT message, Uint32 milliseconds = 20000)
    {
        std::vector<MSG> taken;
        Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < milliseconds) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                taken.push_back(msg);
                if (msg.message == message) return taken;
            }
            SDL_Delay(5);
        }
        return taken;
    }
};

TEST_F(X11Events, KeysArriveAsVirtualKeys)
{
    ASSERT_EQ(xdotool({"key", "a"}), 0);
    std::vector<MSG> taken = take_until(WM_KEYUP);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_KEYUP));
    EXPECT_EQ(taken.back().wParam, WPARAM('A'));
    ASSERT_EQ(xdotool({"key", "alt+x"}), 0);
    taken = take_until(WM_SYSKEYUP);
    bool system_x = false;
    for (const MSG& msg : taken) system_x |= msg.message == WM_SYSKEYDOWN && msg.wParam == 'X';
    EXPECT_TRUE(system_x);
    ASSERT_EQ(xdotool({"key", "F12"}), 0);
    taken = take_until(WM_KEYDOWN);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().wParam, WPARAM(VK_F12));
}

TEST_F(X11Events, MouseArrivesInWindowPixelsAndFollowsTheCursorCalls)
{
    ASSERT_EQ(xdotool({"mousemove", "--sync", "300", "200"}), 0);
    std::vector<MSG> taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 300);
    EXPECT_EQ(point.y, 200);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    taken = take_until(WM_LBUTTONUP);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_LBUTTONUP));
    ASSERT_EQ(xdotool({"click", "5"}), 0);
    taken = take_until(WM_MOUSEWHEEL);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_MOUSEWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken.back().wParam), -WHEEL_DELTA);

    // SetCursorPos moves the pointer itself, with one move message.
    SetCursorPos(50, 60);
    taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(xdotool_output({"getmouselocation"}).rfind("x:50 y:60 ", 0), 0u);
    // The server's report of the warp lands on the same pixel: no second move.
    Uint32 start = SDL_GetTicks();
    MSG msg;
    while (SDL_GetTicks() - start < 200) {
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
        SDL_Delay(10);
    }

    // Held, the pointer reports offsets.
    SetCursorPos(320, 240);
    take_until(WM_MOUSEMOVE);
    window_set_mouse_held(TRUE);
    ASSERT_EQ(xdotool({"mousemove_relative", "--", "30", "20"}), 0);
    taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 350);
    EXPECT_EQ(point.y, 260);
    window_set_mouse_held(FALSE);
}

}  // namespace
