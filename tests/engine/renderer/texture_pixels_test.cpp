#include "engine/texture_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(TexturePixels, MipLevelsFollowLowestSetBitOfSmallerSide)
{
    struct Case { int w, h, levels; } cases[] = {
        {256, 128, 8}, {256, 256, 9}, {64, 64, 7}, {48, 48, 5}, {3, 3, 2}, {1, 1, 1}, {5, 40, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texture_mip_levels(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

// A picture whose red is the source column and green the source row.
static std::vector<uint8_t> coordinate_picture(int w, int h)
{
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* t = &p[(static_cast<size_t>(y) * w + x) * 4];
            t[0] = static_cast<uint8_t>(x);
            t[1] = static_cast<uint8_t>(y);
            t[2] = 7;
            t[3] = 9;
        }
    return p;
}

TEST(TexturePixels, ResampleTakesNearestInFixedPoint)
{
    std::vector<uint8_t> source = coordinate_picture(100, 100);
    uint8_t* out = texture_resample(source.data(), 100, 100, 64, 64, false);
    ASSERT_NE(out, nullptr);
    auto at = [&](int x, int y) { return out + (y * 64 + x) * 4; };
    EXPECT_EQ(at(63, 0)[0], 98);   // step 400: (63 * 400) >> 8
    EXPECT_EQ(at(0, 63)[1], 98);   // 63 * 100 / 64
    EXPECT_EQ(at(1, 1)[0], 1);
    EXPECT_EQ(at(2, 2)[0], 3);     // (2 * 400) >> 8
    EXPECT_EQ(at(5, 5)[3], 9);
    free(out);

    // Enlarging repeats texels.
    std::vector<uint8_t> small = coordinate_picture(2, 2);
    out = texture_resample(small.data(), 2, 2, 4, 4, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[(3 * 4 + 1) * 4 + 0], 0);
    EXPECT_EQ(out[(3 * 4 + 2) * 4 + 0], 1);
    EXPECT_EQ(out[(3 * 4 + 2) * 4 + 1], 1);
    free(out);
}

TEST(TexturePixels, ResampleRefusesEmptySizes)
{
    std::vector<uint8_t> source = coordinate_picture(4, 4);
    EXPECT_EQ(texture_resample(source.data(), 4, 4, 0, 4, false), nullptr);
    EXPECT_EQ(texture_resample(source.data(), 4, 4, 4, 0, false), nullptr);
    EXPECT_EQ(texture_resample(source.data(), 0, 4, 4, 4, false), nullptr);
    EXPECT_EQ(texture_resample(nullptr, 4, 4, 4, 4, false), nullptr);
}

TEST(TexturePixels, DitherTable)
{
    struct Case { uint8_t r, g, b; int sx, sy; uint8_t er, eg, eb; } cases[] = {
        {13, 0, 0, 0, 0, 16, 0, 0},        // k = 4 (clamped from 5), j = 0
        {250, 0, 0, 0, 0, 255, 0, 0},      // 248 + 8 overflows to 255
        {10, 0, 10, 1, 0, 8, 0, 8},        // k = 2, j = 2: no bit
        {10, 0, 10, 1, 1, 16, 0, 16},      // k = 2, j = 3: bit
        {3, 3, 3, 0, 1, 8, 4, 8},          // k = 3, j = 1: bit for all three
        {0, 1, 0, 0, 0, 0, 4, 0},          // green k = 1, j = 0
        {0, 254, 0, 0, 0, 0, 255, 0},      // green 252 + 4 overflows
        {8, 8, 8, 1, 1, 8, 8, 8},          // k = 0 never moves
    };
    for (const Case& c : cases) {
        uint8_t t[4] = {c.r, c.g, c.b, 77};
        texture_dither_texel(t, c.sx, c.sy);
        EXPECT_EQ(t[0], c.er) << int(c.r) << " at " << c.sx << "," << c.sy;
        EXPECT_EQ(t[1], c.eg) << int(c.g) << " at " << c.sx << "," << c.sy;
        EXPECT_EQ(t[2], c.eb) << int(c.b) << " at " << c.sx << "," << c.sy;
        EXPECT_EQ(t[3], 77);
    }
}

TEST(TexturePixels, PackingLayouts)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t texel[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(texel_pack_r5g6b5(white), 0xFFFF);
    EXPECT_EQ(texel_pack_x1r5g5b5(white), 0x7FFF);
    EXPECT_EQ(texel_pack_a4r4g4b4(white), 0xFFFF);
    EXPECT_EQ(texel_pack_r5g6b5(texel), (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3));
    EXPECT_EQ(texel_pack_x1r5g5b5(texel), (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3));
    EXPECT_EQ(texel_pack_a4r4g4b4(texel), 0x7135);
    EXPECT_EQ(texel_pack_argb32(texel), 0x78123456u);
    const uint8_t red[4] = {255, 0, 0, 0};
    EXPECT_EQ(texel_pack_r5g6b5(red), 0xF800);
    EXPECT_EQ(texel_pack_x1r5g5b5(red), 0x7C00);
}

TEST(TexturePixels, HalveImageFiltersWithEdgeReplication)
{
    // 4 x 2 grey ramp, 4 bytes a pixel: value = 10 * (x + 4 y).
    std::vector<uint8_t> p(4 * 2 * 4);
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            p[i * 4 + c] = static_cast<uint8_t>(10 * i);
    uint8_t* half = halve_image(p.data(), 4, 2, 4);
    ASSERT_NE(half, nullptr);
    // (0,0): c 0, l = c, r 10, u = c, d 40 -> (0 + 0 + 10 + 0 + 40) >> 3 = 6
    EXPECT_EQ(half[0], 6);
    // (1,0) from (2,0): c 20, l 10, r 30, u = c, d 60 -> (80 + 10 + 30 + 20 + 60) >> 3 = 25
    EXPECT_EQ(half[4], 25);
    EXPECT_EQ(half[7], 25);   // alpha filtered the same way
    free(half);

    std::vector<uint8_t> rgb(3 * 3 * 3, 200);
    half = halve_image(rgb.data(), 3, 3, 3);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half[0], 200);
    EXPECT_EQ(half[2], 200);
    free(half);

    EXPECT_EQ(halve_image(p.data(), 1, 2, 4), nullptr);
    EXPECT_EQ(halve_image(p.data(), 4, 2, 2), nullptr);
}
