#include "engine/core/mouse_press.h"

MousePress g_left_press;
MousePress g_right_press;

void press_down(MousePress& press, int x, int y) { press = MousePress{x, y, true, false}; }

void press_up(MousePress& press) { press.held = false; }

bool press_untaken(const MousePress& press) { return press.held && !press.taken; }

bool press_began_in(const MousePress& press, int left, int top, int right, int bottom)
{
    return press_untaken(press) && press.x >= left && press.x < right && press.y >= top && press.y < bottom;
}

bool press_take(MousePress& press)
{
    if (!press_untaken(press)) return false;
    press.taken = true;
    return true;
}
