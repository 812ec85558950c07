// Pixels read back from the current GL context, for benchmarks that check,
// before timing, that subject and anchor drew the same picture.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The colour of the framebuffer bound for reading (0: the window's back
// buffer), RGB, bottom row first. The read binding is left as it was.
inline std::vector<uint8_t> bench_read_pixels(GLuint framebuffer, int width, int height)
{
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

// The largest difference of one channel between two pictures of one size
// (256 when the sizes differ).
inline int bench_max_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        if (d > worst) worst = d;
    }
    return worst;
}

// How many pixels of `a` have a channel further than `tolerance` outside the
// range that channel spans over the 3x3 pixels of `b` around it: pictures
// that differ only by where edges fall within a pixel differ in none (all of
// them when the sizes differ).
inline size_t bench_pixels_off(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                               int tolerance)
{
    if (a.size() != b.size() || a.size() != size_t(width) * height * 3) return size_t(width) * height;
    size_t off = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                        const int v = b[(size_t(ny) * width + nx) * 3 + c];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const int v = a[(size_t(y) * width + x) * 3 + c];
                worst = std::max(worst, std::max(low - v, v - high));
            }
            off += worst > tolerance;
        }
    return off;
}

// How many pixels are not the clear colour (black): a picture of nothing
// drawn is no comparison.
inline size_t bench_lit_pixels(const std::vector<uint8_t>& rgb)
{
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
    return lit;
}
