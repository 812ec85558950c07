// Hooks for tests: what the system would otherwise have to provide.
// Input itself is injected with SDL_PushEvent or PostMessageA.
#pragma once

#include "platform/window/win_device_change.h"

// The desktop size that GetClientRect(GetDesktopWindow()) reports, and which a
// popup must cover to be full-screen; 0, 0 goes back to the display's.
void window_test_set_desktop_size(int width, int height);

// Sends WM_DEVICECHANGE with the event and header to the window's procedure,
// as the system does when a volume comes or goes; returns its result.
LRESULT window_test_send_device_change(HWND hwnd, WPARAM event, const DEV_BROADCAST_HDR* header);
