#include "engine/core/mouse_press.h"

MousePress g_left_press;
MousePress g_right_press;

void press_down(MousePress& press, int x, int y) { press = MousePress{x, y, true, false}; }

void press_up(MousePress& press) { press.held = false; }

void press_cancel(MousePress& press) { press = MousePress{press.x, press.y, false, true}; }

bool press_untaken(const MousePress& press) { return press.held && !press.taken; }

bool press_take(MousePress& press)
{
    if (!press_untaken(press)) return false;
    press.taken = true;
    return true;
}
