#include "engine/core/input_state.h"

int g_keys[512];
int g_key_typed = 0;
int g_last_key = 0;
int g_key_repeat = 0;
int g_mouse_x = -1;
int g_mouse_y = -1;
int g_left_click = 0;
int g_right_click = 0;
int g_mouse_wheel = 0;
int g_cursor_captured = 0;
int g_media_removed = 0;
char g_window_title[1024];
