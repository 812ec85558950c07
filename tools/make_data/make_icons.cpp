// The desktop icon, a glossy ball over a wall of bricks, at 48 and 256 pixels
// (RGBA), in icons/ beside the set: the install puts them in the icon theme.
#include <cmath>

#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"

namespace {

Colour icon_pixel(float u, float v)
{
    const float bx = u - 0.58f, by = v - 0.4f;
    const float r = std::sqrt(bx * bx + by * by) / 0.3f;
    if (r < 1) {
        const float hx = u - 0.5f, hy = v - 0.3f;
        const float highlight = std::exp(-(hx * hx + hy * hy) * 150);
        const float shade = 0.45f + 0.55f * std::sqrt(1 - r * r);
        return mix(Colour{0.25f * shade, 0.55f * shade, 1.0f * shade, 1}, Colour{1, 1, 1, 1}, highlight);
    }
    if (v > 0.62f && v < 0.96f && u > 0.04f && u < 0.96f) {
        const int row = int((v - 0.62f) / 0.085f);
        const float shifted = u + (row % 2) * 0.1f;
        const float in_row = std::fmod(v - 0.62f, 0.085f) / 0.085f;
        const float in_brick = std::fmod(shifted, 0.2f) / 0.2f;
        if (in_row < 0.12f || in_brick < 0.06f) return {0, 0, 0, 0};
        const Colour hues[] = {{0.9f, 0.3f, 0.2f, 1}, {0.95f, 0.75f, 0.2f, 1}, {0.3f, 0.8f, 0.35f, 1}, {0.8f, 0.35f, 0.8f, 1}};
        return scaled(hues[(row + int(shifted / 0.2f)) % 4], 0.75f + 0.25f * (1 - in_row));
    }
    return {0, 0, 0, 0};
}

} // namespace

void make_icons(const DataTree& out)
{
    for (int size : {48, 256}) {
        Picture p(size, size, true);
        p.paint(icon_pixel);
        out.write("icons/orvinax-" + std::to_string(size) + ".png", p.png());
    }
}
