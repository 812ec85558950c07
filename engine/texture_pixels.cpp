#include "engine/texture_pixels.h"

#include <cstdlib>

int texture_mip_levels(int width, int height)
{
    unsigned smaller = static_cast<unsigned>(width < height ? width : height);
    for (int bit = 1; bit < 32; ++bit)
        if (smaller & (1u << bit))
            return bit + 1;
    return 1;
}

// Rows j of this table are the four source parities, columns k the fraction.
static const uint8_t DITHER_BIT[4][5] = {
    {0, 1, 1, 1, 1},
    {0, 0, 0, 1, 1},
    {0, 0, 0, 0, 1},
    {0, 0, 1, 1, 1},
};

void texture_dither_texel(uint8_t* rgba, int sx, int sy)
{
    int j = 2 * (sx & 1) + (sy & 1);
    for (int c = 0; c < 3; ++c) {
        int value = rgba[c];
        int result;
        if (c == 1) {
            result = (value & 0xFC) + 4 * DITHER_BIT[j][value & 3];
        } else {
            int k = value & 7;
            if (k > 4)
                k = 4;
            result = (value & 0xF8) + 8 * DITHER_BIT[j][k];
        }
        rgba[c] = static_cast<uint8_t>(result > 255 ? 255 : result);
    }
}

uint8_t* texture_resample(const uint8_t* source, int source_width, int source_height, int width, int height,
                          bool dither)
{
    if (!source || source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0)
        return nullptr;
    uint8_t* out = static_cast<uint8_t*>(malloc(static_cast<size_t>(width) * height * 4));
    if (!out)
        return nullptr;
    int64_t step = static_cast<int64_t>(source_width) * 256 / width;
    for (int y = 0; y < height; ++y) {
        int sy = static_cast<int>(static_cast<int64_t>(y) * source_height / height);
        uint8_t* row = out + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            int sx = static_cast<int>((x * step) >> 8);
            const uint8_t* texel = source + (static_cast<size_t>(sy) * source_width + sx) * 4;
            uint8_t* target = row + x * 4;
            target[0] = texel[0];
            target[1] = texel[1];
            target[2] = texel[2];
            target[3] = texel[3];
            if (dither)
                texture_dither_texel(target, sx, sy);
        }
    }
    return out;
}

uint16_t texel_pack_r5g6b5(const uint8_t* p)
{
    return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

uint16_t texel_pack_x1r5g5b5(const uint8_t* p)
{
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

uint16_t texel_pack_a4r4g4b4(const uint8_t* p)
{
    return static_cast<uint16_t>(((p[3] >> 4) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
}

uint32_t texel_pack_argb32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
           (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

uint8_t* halve_image(const uint8_t* source, int width, int height, int bytes_per_pixel)
{
    if (!source || (bytes_per_pixel != 3 && bytes_per_pixel != 4))
        return nullptr;
    int half_width = width / 2;
    int half_height = height / 2;
    if (half_width <= 0 || half_height <= 0)
        return nullptr;
    const int bpp = bytes_per_pixel;
    uint8_t* out = static_cast<uint8_t*>(malloc(static_cast<size_t>(half_width) * half_height * bpp));
    if (!out)
        return nullptr;
    auto at = [&](int x, int y) { return source + (static_cast<size_t>(y) * width + x) * bpp; };
    for (int y = 0; y < half_height; ++y) {
        int sy = 2 * y;
        for (int x = 0; x < half_width; ++x) {
            int sx = 2 * x;
            const uint8_t* c = at(sx, sy);
            const uint8_t* l = sx > 0 ? at(sx - 1, sy) : c;
            const uint8_t* r = at(sx + 1, sy);
            const uint8_t* u = sy > 0 ? at(sx, sy - 1) : c;
            const uint8_t* d = at(sx, sy + 1);
            uint8_t* target = out + (static_cast<size_t>(y) * half_width + x) * bpp;
            for (int ch = 0; ch < bpp; ++ch)
                target[ch] = static_cast<uint8_t>((4 * c[ch] + l[ch] + r[ch] + u[ch] + d[ch]) >> 3);
        }
    }
    return out;
}
