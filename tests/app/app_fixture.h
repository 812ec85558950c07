// A window whose procedure is the program's, on SDL's offscreen driver, with
// the input state back at its start values.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "app/app_window.h"
#include "engine/renderer.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

inline void reset_input_state()
{
    std::memset(g_keys, 0, sizeof g_keys);
    g_key_typed = 0;
    g_last_key = 0;
    g_key_repeat = 0;
    g_mouse_x = -1;
    g_mouse_y = -1;
    g_left_click = 0;
    g_right_click = 0;
    g_left_press = MousePress();
    g_right_press = MousePress();
    g_mouse_wheel = 0;
    g_cursor_captured = 0;
    g_media_removed = 0;
}

// A button as the window procedure leaves it: down (a new press at (x, y))
// or up.
inline void mouse_button(MousePress& press, int& click, int x, int y, int down)
{
    click = down;
    if (down)
        press_down(press, x, y);
    else
        press_up(press);
}

inline void left_button(int x, int y, int down) { mouse_button(g_left_press, g_left_click, x, y, down); }

inline void right_button(int x, int y, int down) { mouse_button(g_right_press, g_right_click, x, y, down); }

// Where the pointer comes to rest after a press, before the frame that reads
// it: on no item of any screen, so that an item acting where the pointer is,
// not where the press went down, does nothing.
constexpr int POINTER_AWAY_X = 2, POINTER_AWAY_Y = 2;

// One frame of a screen function on g_renderer, the input as it is.
template <typename Screen>
void screen_frame_drawn(Screen screen)
{
    // A frame right after a device reset may be skipped.
    bool begun = false;
    for (int attempt = 0; attempt < 3 && !begun; attempt++) begun = g_renderer.begin_frame();
    ASSERT_TRUE(begun);
    g_renderer.clear();
    screen();
    g_renderer.end_frame();
}

enum class Button { Left, Right };

// One frame of a screen function. A click is a new press of the button at
// (x, y), after which the pointer moves away to rest before the frame reads
// it; without one the left button is up and the pointer rests at (x, y).
template <typename Screen>
void screen_frame(Screen screen, int x, int y, int click, Button button = Button::Left)
{
    left_button(x, y, click && button == Button::Left);
    right_button(x, y, click && button == Button::Right);
    g_mouse_x = click ? POINTER_AWAY_X : x;
    g_mouse_y = click ? POINTER_AWAY_Y : y;
    screen_frame_drawn(screen);
}

class AppWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        reset_input_state();
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = app_window_proc;
        window_class.lpszClassName = "APPTEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_test_set_desktop_size(1920, 1080);
        g_hwnd = CreateWindowExA(0, "APPTEST", "test", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(g_hwnd, nullptr) << SDL_GetError();
        ShowWindow(g_hwnd, SW_SHOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    void TearDown() override
    {
        window_close_all();
        g_hwnd = nullptr;
    }

    static LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
    {
        return app_window_proc(g_hwnd, message, wparam, lparam);
    }

    void push(SDL_Event event)
    {
        event.window.windowID = SDL_GetWindowID(window_sdl_handle(g_hwnd));
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void push_motion(int x, int y, int dx, int dy)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        push(event);
    }

    void push_key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers = 0, Uint8 repeat = 0)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        push(event);
    }
};
