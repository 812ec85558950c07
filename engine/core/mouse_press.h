// A mouse button's press, made where the button messages come in and read by
// every widget: a widget acts only on a press that went down on it and that
// nothing has taken yet, and takes it so nothing else acts on it.
#pragma once

// A mouse button's press: where it went down, whether it is still down,
// and whether something has already acted on it.
struct MousePress {
    int x = -1;          // where the button went down, in the coordinates of g_mouse_x/g_mouse_y
    int y = -1;
    bool held = false;   // the button is still down
    bool taken = false;  // a widget, the field or an open dialog has claimed this press
};

extern MousePress g_left_press;
extern MousePress g_right_press;

// A new press: held, untaken, at (x, y).
void press_down(MousePress& press, int x, int y);
// The button came up; where it went down and whether it was taken are kept.
void press_up(MousePress& press);
// The game can no longer be sure the button is down: the press ends as a
// release that nothing acts on.
void press_cancel(MousePress& press);
// Held and not yet taken.
bool press_untaken(const MousePress& press);
// Takes an untaken press and returns true; false when it was not there to take.
bool press_take(MousePress& press);
