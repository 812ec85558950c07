// The game's renderer, g_renderer, on a real device of the Direct3D 9
// stand-in (Mesa's software GL on SDL's offscreen driver).
#pragma once

#include "engine/renderer.h"
#include "tests/engine/renderer/device_fixture.h"

class GameDeviceFixture : public ::testing::Test {
protected:
    HWND hwnd = nullptr;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = renderer_test_proc;
        window_class.lpszClassName = "GAMETEST";
        RegisterClassA(&window_class);
        window_test_set_desktop_size(640, 480);
        hwnd = CreateWindowExA(0, "GAMETEST", "game", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_renderer.set_window(hwnd);
        ASSERT_EQ(g_renderer.create_device(640, 480, 0), 1);  // 32-bit, for read-backs
        ASSERT_NE(g_renderer.device, nullptr);
    }

    void TearDown() override
    {
        d3d9_trace_enable(false);
        d3d9_trace_clear();
        g_renderer.free_video();
        g_first_renderer = nullptr;
        g_first_device = nullptr;
        window_close_all();
    }
};
