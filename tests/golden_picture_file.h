// A picture compared with a picture rendered once and checked by eye.
// GAME_UPDATE_GOLDEN=1 writes the file anew and skips the comparison (a skip
// fails under CI=true). Rasteriser versions may move a
// few edge pixels: at most 0.5 % of the pixels may differ by more than 8.
#pragma once

#include "media/png_read.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Pixels of the RGBA pictures a and b (a's size) that differ by more than 8
// in a colour channel; the largest difference goes to largest when given.
inline int pictures_differing_pixels(const std::vector<uint8_t>& a, const uint8_t* b, int* largest = nullptr)
{
    int off = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        if (largest)
            *largest = std::max(*largest, d);
        off += d > 8;
    }
    return off;
}

inline void golden_picture_compare(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h)
{
    ASSERT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
    if (std::getenv("GAME_UPDATE_GOLDEN")) {
        ASSERT_EQ(png_write_file(path.c_str(), w, h, rgba.data(), PngWriteOptions{}), 0);
        GTEST_SKIP() << "stored " << path << " (GAME_UPDATE_GOLDEN): nothing compared";
    }
    Image expected;
    png_read(path.c_str(), expected, AlphaMode::Opaque);
    ASSERT_NE(expected.pixels, nullptr) << path;
    ASSERT_EQ(expected.width, w);
    ASSERT_EQ(expected.height, h);
    int largest = 0;
    const int off = pictures_differing_pixels(rgba, expected.pixels, &largest);
    image_free(expected);
    EXPECT_LE(off, w * h / 200) << path << ": largest difference " << largest;
}
