// Textures made by tests, and pictures drawn on the offscreen renderer
// compared with pictures rendered once and checked by eye, kept in
// tests/game/golden/. GAME_UPDATE_GOLDEN=1 writes them anew. Rasteriser
// versions may move a few edge pixels: at most 0.5 % of the pixels may differ
// by more than 8.
#pragma once

#include "engine/renderer.h"
#include "media/png_read.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The back buffer as opaque RGBA rows, top first; empty when it cannot be read.
inline std::vector<uint8_t> back_buffer_read(int w, int h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    D3DLOCKED_RECT locked = {};
    if (FAILED(g_renderer.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
            uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * w + x)];
            p[0] = static_cast<uint8_t>(v >> 16);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v);
            p[3] = 255;
        }
    g_renderer.back_surface->UnlockRect();
    return rgba;
}

// Texture id, size x size, from colour(x, y, rgba).
template <typename F>
void make_texture(int id, int size, F colour)
{
    std::vector<uint8_t> p(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            colour(x, y, &p[4 * (static_cast<size_t>(y) * size + x)]);
    g_renderer.create_texture(id, size, size, p.data(), size, size, 0);
}

// Pixels of a and b (same size) that differ by more than 8 in a channel.
inline int pictures_differing_pixels(const std::vector<uint8_t>& a, const uint8_t* b)
{
    int off = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        off += d > 8;
    }
    return off;
}

inline void golden_picture_check(const char* name, const std::vector<uint8_t>& rgba, int w, int h)
{
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
    const std::string golden = std::string(GAME_SOURCE_DIR) + "/tests/game/golden/" + name;
    if (std::getenv("GAME_UPDATE_GOLDEN")) {
        ASSERT_EQ(png_write_file(golden.c_str(), w, h, rgba.data(), PngWriteOptions{}), 0);
    }
    Image expected;
    png_read(golden.c_str(), expected, AlphaMode::Opaque);
    ASSERT_NE(expected.pixels, nullptr) << golden;
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    const int off = pictures_differing_pixels(rgba, expected.pixels);
    image_free(expected);
    EXPECT_LE(off, w * h / 200) << golden;
}
