#include <gtest/gtest.h>

#include "engine/core/mouse_press.h"
#include "platform/window/win_cursor.h"
#include "platform/window/win_keys.h"
#include "tests/app/app_fixture.h"

namespace {

using WindowProc = AppWindowFixture;

// Dispatches every message waiting, SDL's input first made into messages.
void pump_all()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) app_pump_message();
}

TEST_F(WindowProc, KeyRuleSetsFlagsTypedAndLastKey)
{
    const struct {
        const char* what;
        WPARAM key;
        int typed;
        int last_key;
    } cases[] = {
        {"letter", 'A', 1, 'A'},
        {"digit", '7', 1, '7'},
        {"keypad 5 is typed as the digit", 0x65, 1, '5'},
        {"keypad 0", 0x60, 1, '0'},
        {"keypad 9", 0x69, 1, '9'},
        {"F5 is not typing", 0x74, 0, 0x74},
        {"keypad multiply", 0x6A, 0, 0x6A},
        {"F23", 0x86, 0, 0x86},
        {"F24 is past the exclusions", 0x87, 1, 0x87},
        {"generic Shift counts as typed", VK_SHIFT, 1, VK_SHIFT},
        {"left Shift", VK_LSHIFT, 0, VK_LSHIFT},
        {"right Control", VK_RCONTROL, 0, VK_RCONTROL},
        {"Return", VK_RETURN, 1, VK_RETURN},
    };
    for (const auto& c : cases) {
        reset_input_state();
        g_key_typed = 1;
        send(WM_KEYDOWN, c.key);
        EXPECT_EQ(g_keys[c.key], 1) << c.what;
        EXPECT_EQ(g_key_typed, c.typed) << c.what;
        EXPECT_EQ(g_last_key, c.last_key) << c.what;
        send(WM_KEYUP, c.key);
        EXPECT_EQ(g_keys[c.key], 0) << c.what;
        EXPECT_EQ(g_last_key, c.last_key) << c.what;
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowProc, KeyCodesBeyondTheTableAreIgnored)
{
    send(WM_KEYDOWN, 'Q');
    send(WM_KEYDOWN, 512);
    send(WM_KEYDOWN, WPARAM(-1));
    send(WM_KEYUP, 4096);
    EXPECT_EQ(g_last_key, 'Q');
    EXPECT_EQ(g_keys['Q'], 1);
}

TEST_F(WindowProc, F12PostsTheQuitBehindPendingMessages)
{
    PostMessageA(g_hwnd, WM_KEYDOWN, 'A', 0);
    send(WM_KEYDOWN, VK_F12);
    EXPECT_EQ(g_keys[VK_F12], 1);
    EXPECT_EQ(g_key_typed, 0);
    PostMessageA(g_hwnd, WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_last_key, 'A');
    EXPECT_EQ(app_pump_message(), 0);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_last_key, 'B');
}

TEST_F(WindowProc, WheelStepLastsOneMessage)
{
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA));
    EXPECT_EQ(g_mouse_wheel, -1);
    send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(g_mouse_wheel, 0);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)));
    EXPECT_EQ(g_mouse_wheel, 1);
    send(WM_KEYUP, 'A');
    EXPECT_EQ(g_mouse_wheel, 0);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 0));
    EXPECT_EQ(g_mouse_wheel, 0);
}

TEST_F(WindowProc, ButtonsSetAndClearTheClickFlags)
{
    const struct {
        UINT message;
        int left, right;
    } steps[] = {
        {WM_LBUTTONDOWN, 1, 0}, {WM_RBUTTONDOWN, 1, 1}, {WM_LBUTTONUP, 0, 1}, {WM_RBUTTONUP, 0, 0},
    };
    for (const auto& step : steps) {
        send(step.message);
        EXPECT_EQ(g_left_click, step.left) << step.message;
        EXPECT_EQ(g_right_click, step.right) << step.message;
    }
}

// A press lies where its button went down, the position its message
// carries, though the pointer moved on before the game took the message.
TEST_F(WindowProc, APressLiesWhereItsButtonWentDown)
{
    const struct {
        Uint8 button;
        MousePress& press;
    } buttons[] = {{SDL_BUTTON_LEFT, g_left_press}, {SDL_BUTTON_RIGHT, g_right_press}};
    for (const auto& b : buttons) {
        SDL_Event event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = b.button;
        event.button.x = 100;
        event.button.y = 80;
        push(event);
        push_motion(500, 400, 0, 0);
        pump_all();
        EXPECT_TRUE(b.press.held) << int(b.button);
        EXPECT_EQ(g_mouse_x, 500) << int(b.button);
        EXPECT_EQ(b.press.x, 100) << int(b.button);
        EXPECT_EQ(b.press.y, 80) << int(b.button);
        EXPECT_TRUE(press_untaken(b.press)) << int(b.button);
        event.type = SDL_MOUSEBUTTONUP;
        push(event);
        pump_all();
        EXPECT_FALSE(b.press.held) << int(b.button);
        EXPECT_EQ(b.press.x, 100) << "the press keeps where it went down";
    }
}

TEST_F(WindowProc, ResultsOfTheHandledMessages)
{
    EXPECT_EQ(send(WM_SETCURSOR), 1);
    EXPECT_EQ(send(WM_ACTIVATEAPP, 1), 0);
    EXPECT_EQ(send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)), 0);
}

TEST_F(WindowProc, ActivationChangesClearAllKeys)
{
    const WPARAM activations[] = {MAKEWPARAM(WA_INACTIVE, 0), MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_ACTIVE, 0),
                                  MAKEWPARAM(WA_CLICKACTIVE, 0)};
    for (WPARAM activation : activations) {
        g_keys['A'] = 1;
        g_keys[511] = 1;
        send(WM_ACTIVATE, activation);
        EXPECT_EQ(g_keys['A'], 0);
        EXPECT_EQ(g_keys[511], 0);
    }
    // Through SDL: the focus going elsewhere.
    g_keys[VK_SPACE] = 1;
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_keys[VK_SPACE], 0);
}

// Once the focus, the window's showing or its minimising goes, a button's
// release may never come: its press ends as a release nothing acts on, and a
// button still down when the focus returns is no new press.
TEST_F(WindowProc, LosingTheFocusEndsHeldPressesUntaken)
{
    const Uint8 losses[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN};
    for (Uint8 loss : losses) {
        send(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 40));
        send(WM_RBUTTONDOWN, 0, MAKELPARAM(50, 60));
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = loss;
        push(event);
        pump_all();
        for (const MousePress* press : {&g_left_press, &g_right_press}) {
            EXPECT_FALSE(press->held) << int(loss);
            EXPECT_FALSE(press_untaken(*press)) << int(loss);
        }
        EXPECT_EQ(g_left_click, 0) << int(loss);
        EXPECT_EQ(g_right_click, 0) << int(loss);
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        push(event);
        pump_all();
        EXPECT_FALSE(g_left_press.held || g_right_press.held) << "the focus back is no press";
        EXPECT_EQ(g_left_click + g_right_click, 0);
        EXPECT_EQ(g_left_press.x, 30) << "the press keeps where it went down";
    }
    // Gaining the focus keeps a press it follows: the click that gave it.
    send(WM_LBUTTONDOWN, 0, MAKELPARAM(30, 40));
    send(WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 0));
    EXPECT_TRUE(press_untaken(g_left_press));
    EXPECT_EQ(g_left_click, 1);
}

TEST_F(WindowProc, FreeMouseReportsWhereItIs)
{
    EXPECT_EQ(g_mouse_x, -1);
    push_motion(400, 300, 0, 0);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 400);
    EXPECT_EQ(g_mouse_y, 300);
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 400);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowProc, CapturedMouseReportsEachOffsetForOneMessage)
{
    input_recentre_cursor();
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 320);
    EXPECT_EQ(g_mouse_y, 240);
    g_cursor_captured = 1;
    EXPECT_EQ(app_pump_message(), 1);  // takes hold of the mouse
    push_motion(0, 0, 80, 60);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 400);
    EXPECT_EQ(g_mouse_y, 300);
    POINT point;
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 320);
    EXPECT_EQ(point.y, 240);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 320);
    EXPECT_EQ(g_mouse_y, 240);
    // A burst of motion between two frames adds up in one message.
    push_motion(0, 0, -3, 1);
    push_motion(0, 0, -4, 1);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 313);
    EXPECT_EQ(g_mouse_y, 242);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_last_key, 'P');
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_mouse_x, 320);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowProc, PumpHandlesOneMessagePerCall)
{
    const SDL_Scancode keys[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C};
    const SDL_Keycode codes[] = {SDLK_a, SDLK_b, SDLK_c};
    for (int i = 0; i < 3; ++i) push_key(SDL_KEYDOWN, keys[i], codes[i]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app_pump_message(), 1);
        EXPECT_EQ(g_last_key, 'A' + i);
        EXPECT_EQ(g_keys['A' + i], 1);
        EXPECT_EQ(g_keys['A' + i + 1], 0);
    }
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_last_key, 'C');
}

TEST_F(WindowProc, KeyRepeatTypesAgainButPressesOnce)
{
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_keys['X'], 1);
    EXPECT_EQ(g_key_repeat, 0);
    // A repeat leaves the held key's flag as it finds it: still set while
    // nothing has taken the press, and taken once it has.
    for (int flag : {1, 0}) {
        g_keys['X'] = flag;
        g_key_typed = 0;
        push_key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, 0, 1);
        EXPECT_EQ(app_pump_message(), 1);
        EXPECT_EQ(g_key_typed, 1);
        EXPECT_EQ(g_last_key, 'X');
        EXPECT_EQ(g_key_repeat, 1);
        EXPECT_EQ(g_keys['X'], flag);
    }
    // Released and pressed again, the key is a new press.
    push_key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_keys['X'], 1);
    EXPECT_EQ(g_key_repeat, 0);
}

TEST_F(WindowProc, SystemKeysNeverReachTheKeyTable)
{
    push_key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app_pump_message(), 1);
    EXPECT_EQ(g_keys[VK_MENU], 0);
    EXPECT_EQ(g_keys[VK_TAB], 0);
    EXPECT_EQ(g_keys[0x79], 0);
    EXPECT_EQ(g_last_key, 0);
}

TEST_F(WindowProc, ClosingTakesTheWindowsRoadToQuit)
{
    const struct {
        const char* what;
        SDL_Keycode alt_f4;  // 0: the window manager's close
    } roads[] = {{"close button", 0}, {"Alt+F4", SDLK_F4}};
    for (const auto& road : roads) {
        if (road.alt_f4) {
            push_key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
        } else {
            SDL_Event event = {};
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_CLOSE;
            push(event);
        }
        EXPECT_EQ(app_pump_message(), 1) << road.what;
        EXPECT_FALSE(IsWindow(g_hwnd)) << road.what;
        EXPECT_EQ(app_pump_message(), 0) << road.what;
        EXPECT_EQ(app_pump_message(), 1) << road.what;
        // A fresh window for the next road.
        TearDown();
        SetUp();
    }
}

}  // namespace
