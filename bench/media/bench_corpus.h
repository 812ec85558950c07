// Data the media benchmarks decode: text, picture rows and a model stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

inline std::vector<uint8_t> bench_text(size_t n)
{
    static const char* words[] = {"ENNEMI ", "VITESSE ", "SCRIPT ", "{\n", "}\n", "x = x + 1;\n", "RAQUETTE.x ",
                                  "if (", ") ", "LOOP ", "BRIQUES ", "0.75 ", "128 ", "data/3d/"};
    std::mt19937 rng(1);
    std::vector<uint8_t> b;
    while (b.size() < n) {
        const char* w = words[rng() % 14];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

// A picture with gradients, shapes and some noise, RGBA.
inline std::vector<uint8_t> bench_picture(int w, int h, int channels)
{
    std::mt19937 rng(2);
    std::vector<uint8_t> p(size_t(w) * h * channels);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* px = &p[(size_t(y) * w + x) * channels];
            const bool disc = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < w * h / 8;
            px[0] = uint8_t(disc ? 200 : x * 255 / w);
            px[1] = uint8_t(disc ? 40 + rng() % 8 : y * 255 / h);
            if (channels > 2) px[2] = uint8_t((x ^ y) & 0x3F);
            if (channels > 3) px[3] = uint8_t(disc ? 255 : 128);
        }
    return p;
}
