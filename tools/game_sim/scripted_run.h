// The frame script every in-process run of the whole program starts with:
// one manual-clock frame a call, the intros passed with Escape, the closing
// screen with Return, and a quit posted once `last_frame` frames have gone
// by without the run ending. Menu lines are pointed at the way the menus lay
// them out: the first at half height, one line height apart.
#pragma once

#include <cstdint>

#include "app/menu_items.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/renderer.h"
#include "game/text_tables.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/win_messages.h"

constexpr int64_t SCRIPTED_FRAME_NS = 17000000;

struct ScriptedRun {
    int last_frame;
    int frame = 0;
    int menu_frame = -1;  // frames since the main menu came up
    bool quit_posted = false;

    void quit()
    {
        PostQuitMessage(0);
        quit_posted = true;
    }

    // First thing in each frame hook: true when the frame belongs to the
    // intros or the closing screen and the caller's script has nothing to do.
    // The first menu frame takes back the Escape the intros did not use and
    // moves the cursor off the picture.
    bool step()
    {
        win_timer_advance(SCRIPTED_FRAME_NS);
        if (quit_posted) {
            g_keys[VK_RETURN] = 1;
            return true;
        }
        if (++frame >= last_frame) quit();
        if (g_language_count == 0) {
            g_keys[VK_ESCAPE] = 1;
            return true;
        }
        if (++menu_frame == 0) {
            g_keys[VK_ESCAPE] = 0;
            g_mouse_x = g_mouse_y = -100;
        }
        return false;
    }
};

inline void scripted_point_at_menu_line(int line)
{
    g_mouse_x = int(g_renderer.width / 2);
    g_mouse_y = int(float(g_renderer.height) / 2 + (float(line) + 0.5f) * menu_line_height());
}

inline void scripted_click_menu_line(int line)
{
    scripted_point_at_menu_line(line);
    g_left_click = 1;
    press_down(g_left_press, g_mouse_x, g_mouse_y);
}
