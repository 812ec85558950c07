/*
 * Converts float colours to and from bytes in one interleaved pixel buffer, which is then handed
 * to the PNG writer. Drawing goes through set, which clips, so a rectangle may overhang the edges.
 */
#include "tools/make_data/picture.h"

#include "tools/writers/png_writer.h"

#include <cmath>

namespace {

// Clamping comes first, as a value out of range would wrap in the cast; 0.5 becomes 128.
uint8_t byte_of(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

} // namespace

void Picture::set(int x, int y, Colour c)
{
    if (!inside(x, y)) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * channels_];
    p[0] = byte_of(c.r);
    p[1] = byte_of(c.g);
    p[2] = byte_of(c.b);
    if (channels_ == 4) p[3] = byte_of(c.a);
}

Colour Picture::get(int x, int y) const
{
    // Unlike set, this does not check the position: callers must test inside first.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * channels_];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, channels_ == 4 ? p[3] / 255.0f : 1.0f};
}

void Picture::fill_rect(int x0, int y0, int x1, int y1, Colour c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set(x, y, c);
}

void Picture::black_rim()
{
    for (int i = 0; i < width_; ++i) {
        set(i, 0, {});
        set(i, height_ - 1, {});
    }
    for (int j = 0; j < height_; ++j) {
        set(0, j, {});
        set(width_ - 1, j, {});
    }
}

std::vector<uint8_t> Picture::png() const
{
    PngWriteOptions options;
    options.colour_type = channels_ == 4 ? 6 : 2;
    return png_write_memory(width_, height_, pixels_.data(), options);
}
