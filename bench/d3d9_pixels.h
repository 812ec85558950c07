// The stand-in's back buffer read through the device, in the layout of
// bench_read_pixels (RGB, bottom row first), so that a picture drawn through
// the stand-in compares with one read from GL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

inline std::vector<uint8_t> bench_back_buffer_pixels(IDirect3DDevice9* device, int width, int height)
{
    std::vector<uint8_t> pixels;
    IDirect3DSurface9* back = nullptr;
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK || !back) return pixels;
    D3DLOCKED_RECT locked;
    if (back->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        pixels.resize(size_t(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(height - 1 - y) * locked.Pitch;
            uint8_t* out = &pixels[size_t(y) * width * 3];
            for (int x = 0; x < width; ++x) {  // X8R8G8B8: blue, green, red, unused in memory
                out[3 * x] = row[4 * x + 2];
                out[3 * x + 1] = row[4 * x + 1];
                out[3 * x + 2] = row[4 * x];
            }
        }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}
