#include "app/app_window.h"
#include "engine/core/input_state.h"
#include "platform/window/win_cursor.h"
#include "platform/window/win_messages.h"

int app_pump_message()
{
    // While the cursor is captured the mouse is held, so moves come as
    // offsets from the centre rather than stopping at the screen's edge.
    window_set_mouse_held(g_cursor_captured == 1 ? TRUE : FALSE);
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return 1;
    GetMessageA(&msg, nullptr, 0, 0);
    if (msg.message == WM_QUIT) return int(msg.wParam);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return 1;
}
