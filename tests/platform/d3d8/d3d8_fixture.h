// A Direct3D 8 device of the facade on a real GL context (SDL's offscreen
// driver), drawing into a small back buffer, with pixel read-back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

inline LRESULT CALLBACK d3d8_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class Device8Fixture : public ::testing::Test {
public:
    static constexpr UINT WIDTH = 64;
    static constexpr UINT HEIGHT = 48;

protected:
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS8 params = {};

    void SetUp() override { open(nullptr); }

    // A device over the given adapter description (null: the real one).
    void open(const D3D9TestAdapter* adapter)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = d3d8_test_proc;
        window_class.lpszClassName = "D3D8TEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_test_set_desktop_size(1920, 1080);
        hwnd = CreateWindowExA(0, "D3D8TEST", "d3d8", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        d3d9_inject_adapter(adapter);
        d3d = Direct3DCreate8(D3D8_SDK_VERSION);
        d3d9_inject_adapter(nullptr);
        ASSERT_NE(d3d, nullptr);
        params.BackBufferWidth = WIDTH;
        params.BackBufferHeight = HEIGHT;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.hDeviceWindow = hwnd;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        window_close_all();
        d3d8_trace_enable(false);
        d3d8_trace_clear();
        d3d9_trace_enable(false);
        d3d9_trace_clear();
    }

    void reopen(const D3D9TestAdapter* adapter)
    {
        TearDown();
        device = nullptr;
        d3d = nullptr;
        params = {};
        open(adapter);
    }

    IDirect3DDevice9* device9() { return d3d8_wrapped_device(device); }

    // The back buffer (X8R8G8B8) as 0x00RRGGBB words, top row first.
    std::vector<DWORD> back_buffer_pixels()
    {
        std::vector<DWORD> pixels;
        IDirect3DSurface8* surface = nullptr;
        if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK)
            return pixels;
        D3DLOCKED_RECT locked;
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (UINT y = 0; y < HEIGHT; ++y)
                for (UINT x = 0; x < WIDTH; ++x) {
                    DWORD word;
                    memcpy(&word, (const BYTE*)locked.pBits + y * locked.Pitch + x * 4, 4);
                    pixels.push_back(word & 0xffffff);
                }
            surface->UnlockRect();
        }
        surface->Release();
        return pixels;
    }

    // The reference count of a facade object, unchanged by the call.
    static ULONG count_of(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }
};
