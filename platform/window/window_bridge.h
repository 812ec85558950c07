// What the window stand-in offers the Direct3D stand-ins: the SDL window
// behind a window handle, the size of the picture drawn into it, and whether
// the window is in the foreground (a full-screen device is lost otherwise).
#pragma once

#include "platform/win32/win_types.h"

struct SDL_Window;

// The SDL window of a handle made by CreateWindowExA (created with
// SDL_WINDOW_OPENGL); null for an unknown handle.
SDL_Window* window_sdl_handle(HWND hwnd);

// The back buffer's size: the picture is scaled into the window keeping its
// aspect, and mouse positions are reported in these pixels.
void window_set_backbuffer_size(HWND hwnd, int width, int height);

// The display mode a full-screen device takes. A development window
// (GAME_WINDOWED) is given that size, as far as the desktop's usable area
// holds it with the window's frame: centred there the first time; at a
// change of mode it stays where the player has put it, moved only as far as
// the usable area needs to hold it whole; the same mode again (a reset once
// the focus is back) leaves it as it is. A full-screen window keeps covering
// the desktop.
void window_take_display_mode(HWND hwnd, int width, int height);

// The rectangle of the window's drawable (in drawable pixels, origin at the
// top left) into which the back buffer is scaled, letterbox excluded.
RECT window_present_rect(HWND hwnd);

// TRUE from creation until the window is minimised or loses the focus, TRUE
// again once it is restored or regains it.
BOOL window_is_foreground(HWND hwnd);

// The device drawing in the window is told when part of it is uncovered
// (X's Expose: another window moved off it or the window mapped again), to
// show its last picture there again: the one named last, none once it has
// named none as it goes.
void window_on_uncovered(HWND hwnd, void (*show_again)(void* context), void* context);

// Shows the picture drawn in the window's GL back buffer. The first one ends
// the start: the notice of a display that does not answer stands until the
// server has answered after it.
void window_swap(SDL_Window* window);
