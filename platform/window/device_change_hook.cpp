// Linux raises no WM_DEVICECHANGE; tests send it as the system would.
#include "platform/window/window_state.h"
#include "platform/window/window_test_hooks.h"

LRESULT window_test_send_device_change(HWND hwnd, WPARAM event, const DEV_BROADCAST_HDR* header)
{
    return window_send(hwnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(header));
}
