// The stand-in's own records, shared by its sources only.
#pragma once

#include <cstdint>

#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"

struct SDL_Window;

struct WindowRecord {
    SDL_Window* sdl;   // kept after DestroyWindow until window_close_all
    bool live;         // from CreateWindowExA to DestroyWindow
    bool foreground;
    bool windowed;     // a development window (GAME_WINDOWED), never full-screen
    int mode_width;    // the display mode a development window last took (0: none yet)
    int mode_height;
    WNDPROC proc;
    int backbuffer_width;
    int backbuffer_height;
    // Told when part of the window is uncovered (window_on_uncovered).
    void (*uncovered)(void* context);
    void* uncovered_context;
};

// The live window's record, else null.
WindowRecord* window_live_record(HWND hwnd);
// The record of a handle made by CreateWindowExA, destroyed or not, else null.
WindowRecord* window_any_record(HWND hwnd);
// The live window showing an SDL window id; else the first live window (input
// from SDL's own synthesized events may carry no window); else null.
HWND window_for_sdl_id(uint32_t window_id);
// The first live window, null when there is none.
HWND window_first_live();
// Calls the window's procedure directly, as SendMessage does.
LRESULT window_send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// The cursor's back-buffer position after SDL motion at a window point, or
// by a relative offset while the mouse is held. true when it moved.
bool cursor_move_to_window_point(HWND hwnd, int x, int y);
bool cursor_move_by(HWND hwnd, int dx, int dy);
bool cursor_is_held();
POINT cursor_position();
void cursor_reset();
// The class's cursor shows over the window; none hides the system cursor.
void cursor_set_class_cursor(HCURSOR cursor);

// The queue: appends a message; queues or refreshes the one pending
// WM_MOUSEMOVE with the cursor position; drops a window's messages.
void queue_append(const MSG& msg);
// A key's auto-repeat: added to the repeat count of the same key-down when
// that is the last message queued and not yet taken, as Windows does, so a
// held key builds no backlog; else queued.
void queue_key_repeat(const MSG& msg);
void queue_mouse_move(HWND hwnd);
void queue_drop_window(HWND hwnd);
bool queue_holds(HWND hwnd, UINT message);
void queue_reset();

// Moves pending SDL events into the queue as window messages.
void sdl_events_pump();
// Ends a wait for SDL events from any thread (an event that means nothing).
void sdl_events_wake();
