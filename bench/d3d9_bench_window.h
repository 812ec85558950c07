// The window a Direct3D 9 benchmark draws in, on SDL's offscreen driver
// unless another is chosen: a popup of the given size on a 1920 x 1080
// desktop.
#pragma once

#include <cstdlib>

#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

inline LRESULT CALLBACK bench_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

inline HWND bench_open_window(int width, int height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Closing the windows forgets the class, so each run registers it again.
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = bench_window_proc;
    window_class.lpszClassName = "D3D9BENCH";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(1920, 1080);
    HWND hwnd =
        CreateWindowExA(0, "D3D9BENCH", "bench", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}
