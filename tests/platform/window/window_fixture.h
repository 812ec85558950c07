// A window of a test class whose procedure records what it receives, on
// SDL's offscreen driver unless another is chosen.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

inline std::vector<MSG> g_received;

inline LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    g_received.push_back(MSG{hwnd, message, wparam, lparam, 0, {0, 0}});
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class WindowFixture : public ::testing::Test {
protected:
    HWND hwnd = nullptr;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = recording_proc;
        window_class.lpszClassName = "TEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        // A desktop larger than the window keeps it an 800x600 window.
        window_test_set_desktop_size(1920, 1080);
        hwnd = CreateWindowExA(0, "TEST", "test", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        drain();
    }

    void TearDown() override { window_close_all(); }

    // Takes every queued message without handling it.
    static void drain()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_received.clear();
    }

    // Takes and dispatches one message; false when none was pending.
    static bool pump_one(MSG* out = nullptr)
    {
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
        DispatchMessageA(&msg);
        if (out) *out = msg;
        return true;
    }

    // Every message still queued, in order, taken without handling.
    static std::vector<MSG> take_all()
    {
        std::vector<MSG> all;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) all.push_back(msg);
        return all;
    }

    Uint32 sdl_id() const { return SDL_GetWindowID(window_sdl_handle(hwnd)); }
};
