// Opens g_renderer, the renderer game code draws with, on a window of SDL's
// offscreen driver (Mesa's software GL; 640 x 480 unless said otherwise), for
// tests and benchmarks.
#pragma once

#include "engine/renderer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

#include <cstdlib>

inline LRESULT CALLBACK game_renderer_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// True when the device was made (32-bit, so that pixels can be read back).
inline bool game_renderer_open(int width = 640, int height = 480)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = game_renderer_window_proc;
    window_class.lpszClassName = "GAMERENDERER";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(width, height);
    HWND hwnd =
        CreateWindowExA(0, "GAMERENDERER", "game", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_renderer.set_window(hwnd);
    return g_renderer.create_device(unsigned(width), unsigned(height), 0) == 1;
}
