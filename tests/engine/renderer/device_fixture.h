// A renderer on a real device of the Direct3D 9 stand-in (Mesa's software GL
// on SDL's offscreen driver), with the stand-in's call trace at hand.
#pragma once

#include "engine/renderer.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

inline LRESULT CALLBACK renderer_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The trace lines that start with one of the prefixes, in order.
inline std::vector<std::string> trace_lines(std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> out;
    for (const std::string& line : d3d9_trace_calls())
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

inline int trace_count(const char* prefix)
{
    return static_cast<int>(trace_lines({prefix}).size());
}

// Index of the first trace line starting with the prefix at or after from, or -1.
inline int trace_find(const char* prefix, int from = 0)
{
    const std::vector<std::string>& calls = d3d9_trace_calls();
    for (int i = from; i < static_cast<int>(calls.size()); ++i)
        if (calls[i].rfind(prefix, 0) == 0)
            return i;
    return -1;
}

class DeviceFixture : public ::testing::Test {
protected:
    HWND hwnd = nullptr;
    std::unique_ptr<Renderer> r;

    // The window only; the device is made by the test (or by make_device).
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = renderer_test_proc;
        window_class.lpszClassName = "RENDERERTEST";
        RegisterClassA(&window_class);
        window_test_set_desktop_size(800, 600);
        hwnd = CreateWindowExA(0, "RENDERERTEST", "renderer", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        r = std::make_unique<Renderer>();
        r->set_window(hwnd);
    }

    void TearDown() override
    {
        d3d9_trace_enable(false);
        d3d9_trace_clear();
        d3d9_inject_adapter(nullptr);
        if (r)
            r->free_video();
        r.reset();
        g_first_renderer = nullptr;
        g_first_device = nullptr;
        window_close_all();
    }

    void make_device(unsigned w = 640, unsigned h = 480)
    {
        ASSERT_EQ(r->create_device(w, h, 1), 1);
        ASSERT_NE(r->device, nullptr);
    }

    static void trace_from_here()
    {
        d3d9_trace_clear();
        d3d9_trace_enable(true);
    }
};
