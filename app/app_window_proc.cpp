#include "app/app_window.h"
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "platform/window/win_cursor.h"
#include "platform/window/win_messages.h"

LRESULT CALLBACK app_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    g_mouse_wheel = 0;
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        app_on_activate(HIWORD(wparam), LOWORD(wparam));
        return 0;
    case WM_ACTIVATEAPP:
        return 0;
    case WM_SETCURSOR:
        // The game draws its own cursor.
        SetCursor(nullptr);
        return 1;
    case WM_KEYDOWN:
        app_key_down(hwnd, wparam, lparam);
        break;
    case WM_KEYUP:
        if (wparam < sizeof g_keys / sizeof g_keys[0]) g_keys[wparam] = 0;
        break;
    case WM_MOUSEMOVE: {
        POINT point;
        GetCursorPos(&point);
        g_mouse_x = point.x;
        g_mouse_y = point.y;
        // Held at the centre, the next move reports the offset from it.
        if (g_cursor_captured == 1) SetCursorPos(320, 240);
        break;
    }
    case WM_LBUTTONDOWN:
        g_left_click = 1;
        press_down(g_left_press, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        break;
    case WM_LBUTTONUP:
        g_left_click = 0;
        press_up(g_left_press);
        break;
    case WM_RBUTTONDOWN:
        g_right_click = 1;
        press_down(g_right_press, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        break;
    case WM_RBUTTONUP:
        g_right_click = 0;
        press_up(g_right_press);
        break;
    case WM_MOUSEWHEEL: {
        short delta = GET_WHEEL_DELTA_WPARAM(wparam);
        if (delta > 0) g_mouse_wheel = -1;
        if (delta < 0) g_mouse_wheel = 1;
        break;
    }
    case WM_DEVICECHANGE:
        app_device_change(hwnd, wparam, reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam));
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}
