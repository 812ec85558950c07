// The keyboard and mouse state that the window procedure fills and that
// play, the front end and the media readers read (and clear to consume).
#pragma once

extern int g_keys[512];       // by virtual-key code: 1 from a press (never its repeats) until released or consumed
extern int g_key_typed;       // a key went down since a consumer cleared it
extern int g_last_key;        // code of the last key down; keypad digits as '0'..'9'
extern int g_key_repeat;      // 1: the last key down was a held key's repeat, not a press
extern int g_mouse_x;         // cursor position in screen pixels, -1 before any move
extern int g_mouse_y;
extern int g_left_click;      // 1 while the button is down; consumers clear it
extern int g_right_click;
extern int g_mouse_wheel;     // -1 away from the user, +1 towards, 0 after any other message
extern int g_cursor_captured; // 1: every move puts the cursor back at (320, 240)
extern int g_media_removed;   // 1 while the removable medium is out
extern char g_window_title[1024];

// Moves the system cursor to (320, 240).
void input_recentre_cursor();
