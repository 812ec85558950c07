// Reading the renderer's back buffer back as RGB bytes and checking a table
// of pixels in it.
#pragma once

#include "engine/renderer.h"
#include "engine/screenshot_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The back buffer as top-down RGB bytes; empty when it cannot be read.
inline std::vector<uint8_t> read_back_buffer(Renderer& r)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(r.width) * r.height * 3);
    D3DLOCKED_RECT locked = {};
    if (FAILED(r.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    ScreenPixelFormat format = r.display_format == D3DFMT_R5G6B5 ? ScreenPixelFormat::R5G6B5
                               : r.display_format == D3DFMT_X1R5G5B5 ? ScreenPixelFormat::X1R5G5B5
                                                                     : ScreenPixelFormat::X8R8G8B8;
    for (int y = 0; y < r.height; ++y)
        screenshot_convert_row(format, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch, r.width,
                               &rgb[static_cast<size_t>(y) * r.width * 3]);
    r.back_surface->UnlockRect();
    return rgb;
}

struct Pixel {
    int x, y;
    uint8_t r, g, b;
};

inline void expect_pixels(const std::vector<uint8_t>& rgb, int width, std::initializer_list<Pixel> pixels)
{
    for (const Pixel& p : pixels) {
        const uint8_t* at = &rgb[(static_cast<size_t>(p.y) * width + p.x) * 3];
        EXPECT_EQ(at[0], p.r) << "at " << p.x << "," << p.y;
        EXPECT_EQ(at[1], p.g) << "at " << p.x << "," << p.y;
        EXPECT_EQ(at[2], p.b) << "at " << p.x << "," << p.y;
    }
}
