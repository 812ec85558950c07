// The Win32 cursor calls. Positions are in back-buffer pixels of the window,
// as Windows gives them once the display is in the game's mode.
#pragma once

#include "platform/win32/win_types.h"

HCURSOR SetCursor(HCURSOR cursor);
// Display counter: the cursor shows while it is at least 0.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
// Moves the cursor; when the position changes a WM_MOUSEMOVE follows, as on
// Windows (it merges with a move already queued).
BOOL SetCursorPos(int x, int y);

// Stand-in call: while held, the SDL mouse is in relative mode and each
// motion moves the cursor by its offset, so a program that puts the cursor
// back to a fixed point after every move reads that offset.
void window_set_mouse_held(BOOL held);
