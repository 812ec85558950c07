// Real X11 input: a private Xvfb server, events sent with xdotool (XTest).
// Skips where either program is missing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"
#include "platform/window/x11_input_events.h"
#include "tests/platform/window/xvfb_session.h"

namespace {

// Where the test's window is made: away from the screen's corner, so that a
// point of the window is not the same point of the screen.
constexpr int WINDOW_LEFT = 200;
constexpr int WINDOW_TOP = 100;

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
        hwnd = CreateWindowExA(0, "X11TEST", "x11", WS_POPUP, WINDOW_LEFT, WINDOW_TOP, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        // (No --sync: it would wait for a move that never comes when the
        // pointer is already there.)
        ASSERT_EQ(pointer_to(100, 100, false), 0);
        take_until(WM_NULL, 100);
    }

    // The pointer to a point of the window; with `sync`, once it is there.
    static int pointer_to(int x, int y, bool sync = true)
    {
        std::vector<std::string> arguments = {"mousemove", std::to_string(WINDOW_LEFT + x),
                                              std::to_string(WINDOW_TOP + y)};
        if (sync) arguments.insert(arguments.begin() + 1, "--sync");
        return xdotool(arguments);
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
    ASSERT_EQ(pointer_to(300, 200), 0);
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
    EXPECT_EQ(xdotool_output({"getmouselocation"}).rfind("x:250 y:160 ", 0), 0u);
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

// Where the first message of a kind is among those taken.
long index_of(const std::vector<MSG>& taken, UINT message)
{
    return std::find_if(taken.begin(), taken.end(), [message](const MSG& msg) { return msg.message == message; }) -
           taken.begin();
}

// The activations among those taken, of the window named or of any, each
// "active" or "inactive".
using Activations = std::vector<std::string>;
Activations activations(const std::vector<MSG>& taken, HWND window = nullptr)
{
    Activations states;
    for (const MSG& msg : taken)
        if (msg.message == WM_ACTIVATE && (!window || msg.hwnd == window))
            states.push_back(LOWORD(msg.wParam) == WA_INACTIVE ? "inactive" : "active");
    return states;
}

// Another client of the server: its windows, the focus it moves and the
// keyboard and pointer it grabs; holding the root window's
// SubstructureRedirect, it is a window manager as far as the game can tell.
struct OtherClient {
    Display* display = XOpenDisplay(nullptr);

    ~OtherClient()
    {
        if (display) XCloseDisplay(display);
    }
    // A window around a point of the screen, mapped and raised.
    Window window_around(int x, int y) const
    {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x - 50, y - 50, 100, 100, 0,
                                                  0, WhitePixel(display, DefaultScreen(display)));
        XMapRaised(display, window);
        XSync(display, False);
        return window;
    }
    void destroy(Window window) const
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    // The focus to the window, to go to the pointer's root should it go.
    void focus(Window window) const
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    Window focus_holder() const
    {
        Window focus;
        int revert_to;
        XGetInputFocus(display, &focus, &revert_to);
        return focus;
    }
    bool keyboard_grabbed(Window window) const
    {
        return XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    }
    void keyboard_let_go() const
    {
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
    }
    // Only while no other client holds the pointer.
    bool pointer_grabbed(Window window) const
    {
        return XGrabPointer(display, window, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
               GrabSuccess;
    }
    void pointer_let_go() const
    {
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
    }
    // The windows of the other clients, the game's among them, mapped by
    // this one from now on: none may be mapped while it holds them.
    void manages_windows() const
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
        XSync(display, False);
    }
};

// The X window of a window of the test.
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
// clicked in the window, and the wheel turns as a wheel, not as a button.
TEST_F(X11Events, EachButtonComesOnceAndTheWheelAsAWheel)
{
    ASSERT_EQ(pointer_to(300, 200), 0);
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
                EXPECT_EQ(msg.lParam, MAKELPARAM(300, 200))
                    << "button " << c.button << " at (" << GET_X_LPARAM(msg.lParam) << ", "
                    << GET_Y_LPARAM(msg.lParam) << ") of the window, not where it was pressed in it";
            }
        }
    }
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    const std::vector<MSG> taken = taken_up_to_a_key();
    EXPECT_EQ(count_of(taken, WM_MOUSEWHEEL), 1);
    for (UINT button : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN}) EXPECT_EQ(count_of(taken, button), 0);
}

// The focus taken by another client and given back is one activation each
// way, also when that client holds the keyboard meanwhile (a switcher
// moving the focus while its key is held); a keyboard grab alone (a window
// manager's key held) is none, nor does it move the cursor.
TEST_F(X11Events, TheFocusGoesAndComesAsXMovesIt)
{
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window game = x_window_of(hwnd);
    const Window notice = other.window_around(950, 700);
    ASSERT_EQ(pointer_to(300, 200), 0);
    taken_up_to_a_key();
    other.focus(notice);
    other.focus(game);
    EXPECT_EQ(activations(taken_up_to_a_key()), (Activations{"inactive", "active"}));

    ASSERT_TRUE(other.keyboard_grabbed(notice));
    other.focus(notice);
    other.focus(game);
    other.keyboard_let_go();
    EXPECT_EQ(activations(taken_up_to_a_key()), (Activations{"inactive", "active"}))
        << "the focus moved while another client held the keyboard";

    ASSERT_TRUE(other.keyboard_grabbed(notice));
    other.keyboard_let_go();
    const std::vector<MSG> taken = taken_up_to_a_key();
    EXPECT_EQ(activations(taken), Activations{}) << "a keyboard grab";
    EXPECT_EQ(count_of(taken, WM_MOUSEMOVE), 0) << "a keyboard grab";
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_TRUE(cursor.x == 300 && cursor.y == 200)
        << "the cursor at (" << cursor.x << ", " << cursor.y << "), moved by a change of the focus";
}

// A notice of another client takes the focus, to go back to the pointer's
// root, and goes away by itself: the keyboard comes back to the game's
// window, which the pointer is in. With no window manager that is the
// focus coming back; where one runs, the focus is the manager's to give.
TEST_F(X11Events, TheKeyboardBackByThePointerActivatesWhereNoWindowManagerRuns)
{
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window game = x_window_of(hwnd);
    const struct {
        const char* desktop;
        bool manager;
        Activations activations;
    } cases[] = {
        {"no window manager", false, {"inactive", "active"}},
        {"a window manager", true, {"inactive"}},
    };
    for (const auto& c : cases) {
        other.focus(game);
        taken_up_to_a_key();
        if (c.manager) other.manages_windows();
        const Window notice = other.window_around(950, 700);
        other.focus(notice);
        other.destroy(notice);
        EXPECT_EQ(activations(taken_up_to_a_key()), c.activations) << c.desktop;
    }
}

// A click on the game's window while a notice of another client keeps the
// keyboard: with no window manager the window takes the focus, and the
// game is told so before the press, as of a click that a manager answers
// by focusing the window; a wheel turned gives no focus; where a manager
// runs, the focus is its to give and stays where it was.
TEST_F(X11Events, AClickTakesTheFocusWhereNoWindowManagerGivesIt)
{
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window game = x_window_of(hwnd);
    const struct {
        const char* click;
        const char* button;
        UINT message;
        bool manager, focus_taken;
    } cases[] = {
        {"left, no window manager", "1", WM_LBUTTONDOWN, false, true},
        {"right, no window manager", "3", WM_RBUTTONDOWN, false, true},
        {"wheel, no window manager", "4", WM_MOUSEWHEEL, false, false},
        {"left, a window manager", "1", WM_LBUTTONDOWN, true, false},
    };
    for (const auto& c : cases) {
        other.focus(game);
        taken_up_to_a_key();
        const Window notice = other.window_around(950, 700);
        other.focus(notice);
        EXPECT_EQ(activations(take_until(WM_ACTIVATE)), Activations{"inactive"}) << c.click;
        if (c.manager) other.manages_windows();
        ASSERT_EQ(xdotool({"click", c.button}), 0);
        const std::vector<MSG> taken = take_until(c.message);
        ASSERT_EQ(count_of(taken, c.message), 1) << c.click << ": no press within 20 s";
        if (c.focus_taken) {
            EXPECT_EQ(activations(taken), Activations{"active"}) << c.click;
            EXPECT_LT(index_of(taken, WM_ACTIVATE), index_of(taken, c.message))
                << c.click << ": the focus comes before the press";
            EXPECT_EQ(other.focus_holder(), game) << c.click << ": the keyboard's window";
        } else {
            EXPECT_EQ(activations(taken), Activations{}) << c.click;
            EXPECT_EQ(other.focus_holder(), notice) << c.click << ": the keyboard's window";
        }
        other.destroy(notice);
    }
}

// Two windows of the game, the second over another part of the screen; the
// second ends, as each does when the windows are closed: the first's focus
// is still taken from X's events, which alone say that the keyboard came
// back to it by the pointer once another client's notice had it.
TEST_F(X11Events, AWindowEndingLeavesTheOthersFollowed)
{
    const HWND second =
        CreateWindowExA(0, "X11TEST", "x11 second", WS_POPUP, 880, 20, 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr) << SDL_GetError();
    ShowWindow(second, SW_SHOW);
    taken_up_to_a_key();
    x11_input_window_ending(window_sdl_handle(second));
    const OtherClient other;
    ASSERT_NE(other.display, nullptr);
    const Window notice = other.window_around(950, 700);
    other.focus(notice);
    other.destroy(notice);
    EXPECT_EQ(activations(taken_up_to_a_key(), hwnd), Activations{"active"})
        << "the first window, once the second had ended";
}

// A button held while another client's window opens under the pointer and
// takes the focus, and let go over that window while that client holds
// the pointer (which it can only once the game has let it go): the game
// hears no release, but is told the focus went. Its next click comes whole.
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
    // The pointer is at (100, 100) of the window, where its making put it.
    other.focus(game);
    taken_up_to_a_key();
    ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
    const Window notice = other.window_around(WINDOW_LEFT + 100, WINDOW_TOP + 100);
    other.focus(notice);
    std::vector<MSG> taken;
    bool held = false;
    for (int waited = 0; waited < 2000 && !held; waited++) {
        const std::vector<MSG> more = take_until(WM_NULL, 10);
        taken.insert(taken.end(), more.begin(), more.end());
        held = other.pointer_grabbed(notice);
    }
    ASSERT_TRUE(held) << "the window kept the pointer 20 s after the focus went";
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    other.pointer_let_go();
    other.destroy(notice);
    other.focus(game);
    const std::vector<MSG> more = taken_up_to_a_key();
    taken.insert(taken.end(), more.begin(), more.end());
    EXPECT_EQ(count_of(taken, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(count_of(taken, WM_LBUTTONUP), 0) << "a release the window was not given";
    EXPECT_EQ(activations(taken), (Activations{"inactive", "active"}))
        << "the focus going while the button was down, and coming back";

    ASSERT_EQ(xdotool({"click", "1"}), 0);
    taken = taken_up_to_a_key();
    EXPECT_EQ(count_of(taken, WM_LBUTTONDOWN), 1) << "the next press";
    EXPECT_EQ(count_of(taken, WM_LBUTTONUP), 1);
}

}  // namespace
