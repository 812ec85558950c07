#include "engine/core/input_state.h"
#include "platform/window/win_cursor.h"

void input_recentre_cursor()
{
    SetCursorPos(320, 240);
    g_mouse_x = 320;
    g_mouse_y = 240;
}
