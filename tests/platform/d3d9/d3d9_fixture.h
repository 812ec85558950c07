// A device on a real GL context (SDL's offscreen driver unless another is
// chosen), drawing into a small back buffer, with helpers to draw screen
// quads and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

// One pre-transformed vertex: XYZRHW | DIFFUSE | TEX1.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The bits of a float, as a render state holds it.
inline DWORD float_bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline LRESULT CALLBACK d3d9_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class DeviceFixture : public ::testing::Test {
public:
    static constexpr UINT WIDTH = 64;
    static constexpr UINT HEIGHT = 48;

protected:
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params = {};

    void SetUp() override { open(D3DFMT_X8R8G8B8, D3DFMT_D24S8); }

    void open(D3DFORMAT back_buffer, D3DFORMAT depth)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = d3d9_test_proc;
        window_class.lpszClassName = "D3D9TEST";
        ASSERT_NE(RegisterClassA(&window_class), 0);
        window_test_set_desktop_size(1920, 1080);
        hwnd = CreateWindowExA(0, "D3D9TEST", "d3d9", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr) << SDL_GetError();
        ShowWindow(hwnd, SW_SHOW);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params.BackBufferWidth = WIDTH;
        params.BackBufferHeight = HEIGHT;
        params.BackBufferFormat = back_buffer;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.hDeviceWindow = hwnd;
        params.Windowed = FALSE;
        params.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
        params.AutoDepthStencilFormat = depth;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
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
        d3d9_trace_enable(false);
        d3d9_trace_clear();
    }

    void reopen(D3DFORMAT back_buffer, D3DFORMAT depth)
    {
        TearDown();
        device = nullptr;
        d3d = nullptr;
        open(back_buffer, depth);
    }

    // SDL tells the window the events (its focus, its map...), all before
    // the window stand-in takes them; the messages they make are taken.
    void window_events(std::initializer_list<Uint8> events)
    {
        for (Uint8 event : events) {
            SDL_Event e = {};
            e.type = SDL_WINDOWEVENT;
            e.window.event = event;
            e.window.windowID = SDL_GetWindowID(window_sdl_handle(hwnd));
            SDL_PushEvent(&e);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Pixels drawn with 2D vertices and no lighting from here on.
    void flat_2d()
    {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(SCREEN_FVF);
    }

    // An axis-aligned quad from (x0, y0) to (x1, y1) in target pixels with
    // texture coordinates 0..1 across it.
    HRESULT quad(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f)
    {
        ScreenVertex v[4] = {{x0, y0, z, 1, color, 0, 0},
                             {x1, y0, z, 1, color, 1, 0},
                             {x1, y1, z, 1, color, 1, 1},
                             {x0, y1, z, 1, color, 0, 1}};
        return device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex));
    }

    // The back buffer (X8R8G8B8) as 0xAARRGGBB words, top row first.
    std::vector<DWORD> back_buffer_pixels()
    {
        std::vector<DWORD> pixels;
        IDirect3DSurface9* surface = nullptr;
        if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK)
            return pixels;
        D3DLOCKED_RECT locked;
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (UINT y = 0; y < HEIGHT; ++y)
                for (UINT x = 0; x < WIDTH; ++x) {
                    DWORD word;
                    memcpy(&word, (const BYTE*)locked.pBits + y * locked.Pitch + x * 4, 4);
                    pixels.push_back(word);
                }
            surface->UnlockRect();
        }
        surface->Release();
        return pixels;
    }

    DWORD pixel(UINT x, UINT y)
    {
        std::vector<DWORD> pixels = back_buffer_pixels();
        return pixels.empty() ? 0xdeadbeef : pixels[y * WIDTH + x] & 0x00ffffff;
    }

    // A managed texture of one format filled through a lock, texel by texel.
    IDirect3DTexture9* texture(UINT width, UINT height, D3DFORMAT format, const std::vector<DWORD>& texels)
    {
        IDirect3DTexture9* made = nullptr;
        if (device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &made, nullptr) != D3D_OK)
            return nullptr;
        UINT bpp = (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) ? 4 : 2;
        D3DLOCKED_RECT locked;
        if (made->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x)
                    memcpy((BYTE*)locked.pBits + y * locked.Pitch + x * bpp, &texels[y * width + x], bpp);
            made->UnlockRect(0);
        }
        return made;
    }
};

// Colour channels within one step of each other.
inline ::testing::AssertionResult near_color(DWORD actual, DWORD expected, int tolerance = 1)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int a = (int)((actual >> shift) & 0xff), e = (int)((expected >> shift) & 0xff);
        if (abs(a - e) > tolerance)
        {
            char text[64];
            snprintf(text, sizeof text, "%06x is not %06x", (unsigned)actual, (unsigned)expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
