// Real X11 input: a private Xvfb server, events sent with xdotool (XTest).
// Skips where either program is missing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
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
        make_window();
    }

    // The test's window, shown, with the pointer in it.
    void make_window()
    {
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
    static std::vector<MSG> taken_up_to_a_key();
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

// The messages of a kind among those taken.
long count_of(const std::vector<MSG>& taken, UINT message)
{
    return std::count_if(taken.begin(), taken.end(), [message](const MSG& msg) { return msg.message == message; });
}

// The window's activations among those taken: WA_ACTIVE or WA_INACTIVE each.
std::vector<WORD> activations(const std::vector<MSG>& taken)
{
    std::vector<WORD> states;
    for (const MSG& msg : taken)
        if (msg.message == WM_ACTIVATE) states.push_back(LOWORD(msg.wParam));
    return states;
}

// Another client of the server: its windows and the focus it moves.
struct OtherClient {
    Display* display = XOpenDisplay(nullptr);

    ~OtherClient()
    {
        if (display) XCloseDisplay(display);
    }
    // A window around a point, mapped and raised.
    Window window_around(int x, int y) const
    {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x - 50, y - 50, 100, 100, 0,
                                                  0, WhitePixel(display, DefaultScreen(display)));
        XMapRaised(display, window);
        XSync(display, False);
        return window;
    }
    void focus(Window window) const
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
};

// The X window of the test's window.
Window x_window_of(HWND hwnd)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window_sdl_handle(hwnd), &info) ? info.info.x11.window : 0;
}

// The messages up to the release of a key sent after the steps taken: all
// that X delivered for those steps comes before it.
std::vector<MSG> X11Events::taken_up_to_a_key()
{
    EXPECT_EQ(run_xdotool({"key", "q"}), 0);
    std::vector<MSG> taken = take_until(WM_KEYUP);
    EXPECT_FALSE(taken.empty() || taken.back().message != WM_KEYUP) << "no key release within 20 s";
    return taken;
}

// Each of the three buttons goes down and comes up once, where it was
// clicked, and the wheel turns as a wheel, not as a button.
TEST_F(X11Events, EachButtonComesOnceAndTheWheelAsAWheel)
{
    ASSERT_EQ(xdotool({"mousemove", "--sync", "300", "200"}), 0);
    taken_up_to_a_key();
    const struct {
        const char* button;
        UINT down, up;
    } cases[] = {
        {"1", WM_LBUTTONDOWN, WM_LBUTTONUP},
        {"2", WM_MBUTTONDOWN, WM_MBUTTONUP},
        {"3", WM_RBUTTONDOWN, WM_RBUTTONUP},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(xdotool({"click", c.button}), 0);
        const std::vector<MSG> taken = taken_up_to_a_key();
        EXPECT_EQ(count_of(taken, c.down), 1) << c.button;
        EXPECT_EQ(count_of(taken, c.up), 1) << c.button;
        for (const MSG& msg : taken) {
            if (msg.message == c.down || msg.message == c.up) {
                EXPECT_EQ(msg.lParam, MAKELPARAM(300, 200)) << c.button;
            }
        }
    }
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    const std::vector<MSG> taken = taken_up_to_a_key();
    EXPECT_EQ(count_of(taken, WM_MOUSEWHEEL), 1);
    for (UINT button : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN}) EXPECT_EQ(count_of(taken, button), 0);
}

// The focus taken by another client and given back is one activation each
// way; a keyboard grab (a window manager's key held) and the focus left to
// the pointer's window are none.
TEST_F(X11Events, TheFocusGoesAndComesAsXMovesIt)
{
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window game = x_window_of(hwnd);
    const Window notice = other.window_around(800, 600);
    taken_up_to_a_key();
    other.focus(notice);
    other.focus(game);
    EXPECT_EQ(activations(taken_up_to_a_key()), (std::vector<WORD>{WA_INACTIVE, WA_ACTIVE}));

    ASSERT_EQ(XGrabKeyboard(other.display, notice, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XUngrabKeyboard(other.display, CurrentTime);
    XSync(other.display, False);
    const std::vector<MSG> taken = taken_up_to_a_key();
    EXPECT_EQ(activations(taken), std::vector<WORD>{}) << "a keyboard grab";
    EXPECT_EQ(count_of(taken, WM_MOUSEMOVE), 0) << "a keyboard grab";

    // The pointer is in the game's window: it takes the keys, but only
    // because of where the pointer is.
    other.focus(PointerRoot);
    EXPECT_EQ(activations(taken_up_to_a_key()), std::vector<WORD>{WA_INACTIVE});
}

// A button held while another client's window opens under the pointer and
// takes the focus, and let go over that window once the game has let the
// pointer go: the game hears no release. Its next click comes whole.
TEST_F(X11Events, AReleaseLetGoOverAnotherWindowLeavesTheNextClickWhole)
{
    // The window made again as many times as the stand-in holds windows:
    // each one that ends leaves its place to the next.
    for (int again = 0; again < 8; again++) {
        window_close_all();
        make_window();
        ASSERT_FALSE(HasFatalFailure());
    }
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window game = x_window_of(hwnd);
    // The pointer is at (100, 100), where the window's making put it.
    other.focus(game);
    taken_up_to_a_key();
    ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
    const Window notice = other.window_around(100, 100);
    other.focus(notice);
    std::vector<MSG> taken;
    bool let_go = false;
    for (int waited = 0; waited < 2000 && !let_go; waited++) {
        const std::vector<MSG> more = take_until(WM_NULL, 10);
        taken.insert(taken.end(), more.begin(), more.end());
        let_go = XGrabPointer(other.display, notice, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
                 GrabSuccess;
    }
    ASSERT_TRUE(let_go) << "the window kept the pointer 20 s after the focus went";
    XUngrabPointer(other.display, CurrentTime);
    XSync(other.display, False);
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    XDestroyWindow(other.display, notice);
    other.focus(game);
    const std::vector<MSG> more = taken_up_to_a_key();
    taken.insert(taken.end(), more.begin(), more.end());
    EXPECT_EQ(count_of(taken, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(count_of(taken, WM_LBUTTONUP), 0) << "a release the window was not given";

    ASSERT_EQ(xdotool({"click", "1"}), 0);
    taken = taken_up_to_a_key();
    EXPECT_EQ(count_of(taken, WM_LBUTTONDOWN), 1) << "the next press";
    EXPECT_EQ(count_of(taken, WM_LBUTTONUP), 1);
}

}  // namespace
