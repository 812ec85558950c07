// A renderer on a 640x480 offscreen window for the engine's benchmarks, with a
// white 16x16 texture under id 1; null when no device can be made.
#pragma once

#include <cstdlib>
#include <vector>

#include "engine/renderer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

inline LRESULT CALLBACK bench_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

inline Renderer* bench_make_renderer(int colour_mode)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = bench_window_proc;
    window_class.lpszClassName = "ENGINEBENCH";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(640, 480);
    HWND hwnd =
        CreateWindowExA(0, "ENGINEBENCH", "bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    Renderer* r = new Renderer();
    r->set_window(hwnd);
    if (!hwnd || r->create_device(640, 480, colour_mode) != 1) return nullptr;
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    r->create_square_texture(1, 16, pixels.data(), 16, 0);
    return r;
}
