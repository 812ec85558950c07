// Where the back buffer lands in the window, and the way back for mouse
// positions. Pure arithmetic on sizes, so it can be tested without a window.
#pragma once

#include "platform/win32/win_types.h"

// The largest rectangle of the back buffer's aspect, centred in a drawable of
// the given size (the rest is letterbox). The whole drawable when either
// size is not positive.
RECT window_letterbox(int drawable_width, int drawable_height, int backbuffer_width, int backbuffer_height);

// The back-buffer pixel under a drawable point, clamped into the buffer (a
// point on the letterbox goes to the nearest edge pixel).
POINT window_drawable_to_backbuffer(RECT present, int backbuffer_width, int backbuffer_height, double x, double y);

// The drawable point at the centre of a back-buffer pixel.
void window_backbuffer_to_drawable(RECT present, int backbuffer_width, int backbuffer_height, int x, int y,
                                   double* out_x, double* out_y);
