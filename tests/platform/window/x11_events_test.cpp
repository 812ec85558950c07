// Real X11 input: a private Xvfb server, events sent with xdotool (XTest).
// Skips where either program is missing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

namespace {

bool on_path(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

LRESULT CALLBACK quiet_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class X11Events : public ::testing::Test {
protected:
    pid_t server = -1;
    HWND hwnd = nullptr;

    void SetUp() override
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_NO_FATAL_FAILURE(start_server());
        setenv("SDL_VIDEODRIVER", "x11", 1);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = quiet_proc;
        window_class.lpszClassName = "X11TEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_test_set_desktop_size(1024, 768);
        hwnd = CreateWindowExA(0, "X11TEST", "x11", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        // Without a window manager the keyboard follows the pointer.
        ASSERT_EQ(xdotool("mousemove --sync 100 100"), 0);
        take_until(WM_MOUSEMOVE);
    }

    void TearDown() override
    {
        if (hwnd) window_close_all();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }

    void start_server()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string display;
        pollfd wait = {fds[0], POLLIN, 0};
        char c;
        while (poll(&wait, 1, 5000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", (":" + display).c_str(), 1);
    }

    static int xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }

    static std::string xdotool_output(const std::string& arguments)
    {
        std::string output;
        FILE* pipe = popen(("xdotool " + arguments + " 2>/dev/null").c_str(), "r");
        if (!pipe) return output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        return output;
    }

    // Takes messages until one with this number arrives (up to 3 s).
    static std::vector<MSG> take_until(UINT message)
    {
        std::vector<MSG> taken;
        Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < 3000) {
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
    ASSERT_EQ(xdotool("key a"), 0);
    std::vector<MSG> taken = take_until(WM_KEYUP);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_KEYUP));
    EXPECT_EQ(taken.back().wParam, WPARAM('A'));
    ASSERT_EQ(xdotool("key alt+x"), 0);
    taken = take_until(WM_SYSKEYUP);
    bool system_x = false;
    for (const MSG& msg : taken) system_x |= msg.message == WM_SYSKEYDOWN && msg.wParam == 'X';
    EXPECT_TRUE(system_x);
    ASSERT_EQ(xdotool("key F12"), 0);
    taken = take_until(WM_KEYDOWN);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().wParam, WPARAM(VK_F12));
}

TEST_F(X11Events, MouseArrivesInWindowPixelsAndFollowsTheCursorCalls)
{
    ASSERT_EQ(xdotool("mousemove --sync 300 200"), 0);
    std::vector<MSG> taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 300);
    EXPECT_EQ(point.y, 200);
    ASSERT_EQ(xdotool("click 1"), 0);
    taken = take_until(WM_LBUTTONUP);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_LBUTTONUP));
    ASSERT_EQ(xdotool("click 5"), 0);
    taken = take_until(WM_MOUSEWHEEL);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, UINT(WM_MOUSEWHEEL));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(taken.back().wParam), -WHEEL_DELTA);

    // SetCursorPos moves the pointer itself, with one move message.
    SetCursorPos(50, 60);
    taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(xdotool_output("getmouselocation").rfind("x:50 y:60 ", 0), 0u);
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
    ASSERT_EQ(xdotool("mousemove_relative -- 30 20"), 0);
    taken = take_until(WM_MOUSEMOVE);
    ASSERT_FALSE(taken.empty());
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 350);
    EXPECT_EQ(point.y, 260);
    window_set_mouse_held(FALSE);
}

}  // namespace
