// Golden pictures of the game's drawing: the back buffer read back as RGBA
// and compared with a picture in tests/game/golden/ that was checked by eye.
// GAME_UPDATE_GOLDEN=1 writes the picture anew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "media/png_read.h"
#include "tools/writers/png_writer.h"

// The w x h back buffer of g_renderer as RGBA (alpha 255); empty when it
// cannot be locked.
inline std::vector<uint8_t> golden_read_back(int w, int h)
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

// At most 0.5 % of the pixels may differ by more than 8 in a channel:
// rasteriser versions may move a few edge pixels.
inline void golden_compare(const std::string& name, const std::vector<uint8_t>& rgba, int w, int h)
{
    ASSERT_FALSE(rgba.empty());
    const std::string golden = std::string(GAME_SOURCE_DIR) + "/tests/game/golden/" + name;
    if (std::getenv("GAME_UPDATE_GOLDEN")) {
        ASSERT_EQ(png_write_file(golden.c_str(), w, h, rgba.data(), PngWriteOptions{}), 0);
    }
    Image expected;
    png_read(golden.c_str(), expected, AlphaMode::Opaque);
    ASSERT_NE(expected.pixels, nullptr) << golden;
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    int off = 0, max_diff = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d = std::max(d, std::abs(int(rgba[i + k]) - int(expected.pixels[i + k])));
        max_diff = std::max(max_diff, d);
        off += d > 8;
    }
    image_free(expected);
    EXPECT_LE(off, w * h / 200) << "largest difference " << max_diff;
}
