// The program's entry, its window and the window procedure that turns
// keyboard, mouse, activation and device-change messages into the input state.
#pragma once

#include "platform/win32/win_types.h"
#include "platform/window/win_device_change.h"

extern HWND g_hwnd;
extern HINSTANCE g_hinstance;
extern float g_aspect_factor;  // desktop width / height x 0.8
extern int g_quit_received;    // the quit message came before the screen loop could act on it

// The body of WinMain: registers the class "APP", reads the title, makes the
// popup window over the desktop, lets it settle and runs the game. Returns 0.
int app_win_main(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command);

LRESULT CALLBACK app_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Handles at most one pending message: 0 when it was the quit message (its
// exit value), else 1.
int app_pump_message();

// A key went down: fills the typed flag, the last key and the repeat flag,
// and the key's flag when it is a press rather than a held key's repeat
// (the previous-state bit of `data`); F12 posts the quit.
void app_key_down(HWND hwnd, WPARAM key, LPARAM data);

// Removable media: a removed volume with media sets g_media_removed, its
// return clears it once the data can be read again. Returns TRUE.
BOOL app_device_change(HWND hwnd, WPARAM event, const DEV_BROADCAST_HDR* header);

// Activation changed (minimised: non-zero when minimised; active: WA_*).
void app_on_activate(int minimised, int active);
