// The window and the device of a start, as a program makes them: a popup
// window of a class of its own and a windowed 32-bit device on it.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"

inline LRESULT CALLBACK start_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A popup window at the top left, of the class `name` (registered here) and
// named so, not shown yet; null when none was made.
inline HWND start_window(const char* name, int width, int height)
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = start_window_proc;
    window_class.lpszClassName = name;
    RegisterClassA(&window_class);
    return CreateWindowExA(0, name, name, WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// A windowed device of that size on the window, without depth; null when
// none was made.
inline IDirect3DDevice9* start_device(IDirect3D9* d3d, HWND hwnd, UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_FLIP;
    params.hDeviceWindow = hwnd;
    params.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
    return device;
}
