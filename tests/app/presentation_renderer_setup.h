// Opens g_renderer as the game opens it for the front end's 3D scenes: 800 x
// 600 on SDL's offscreen driver, secondary targets of base size 256.
#pragma once

#include <cstdlib>

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

constexpr int PRESENTATION_FRAME_NS = 17000000;
constexpr int PRESENTATION_WIDTH = 800;
constexpr int PRESENTATION_HEIGHT = 600;

inline LRESULT CALLBACK presentation_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The window, or null when it or the device (32-bit, so that pixels can be
// read back) could not be made. Five secondary targets when asked.
inline HWND presentation_renderer_open(bool with_targets)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = presentation_test_proc;
    window_class.lpszClassName = "PRESENTATIONTEST";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(PRESENTATION_WIDTH, PRESENTATION_HEIGHT);
    HWND hwnd = CreateWindowExA(0, "PRESENTATIONTEST", "presentation", WS_POPUP, 0, 0, PRESENTATION_WIDTH,
                                PRESENTATION_HEIGHT, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return nullptr;
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_renderer.set_window(hwnd);
    g_renderer.target_size_base = 256;
    g_renderer.set_state(StateCategory::SecondaryTargets, with_targets ? SecondaryTargetCode::CountBase + 5 : 0);
    if (g_renderer.create_device(PRESENTATION_WIDTH, PRESENTATION_HEIGHT, 0) != 1)
        return nullptr;
    return hwnd;
}
