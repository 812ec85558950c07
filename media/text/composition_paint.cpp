#include <algorithm>
#include <cmath>

#include "media/text/composition_draw.h"

namespace {

// Box-window coverage of edge pixel (k, j) of a w x h rectangle with ramp r:
// 0 outside the corner curve, 1 once r pixels inside both edges.
float edge_alpha(int k, int j, int w, int h, int r)
{
    int hx = std::min(k + r, w - 1) - std::max(k - r, 0);
    int hy = std::min(j + r, h - 1) - std::max(j - r, 0);
    float two_r2 = 2.0f * float(r) * float(r);
    float a = std::clamp((float(hx) * float(hy) - two_r2) / two_r2, 0.0f, 1.0f);
    return a * a;
}

bool in_inner(int k, int j, int w, int h, int r)
{
    return k >= r && k <= w - r - 1 && j >= r && j <= h - r - 1;
}

}  // namespace

void composition_draw_box(const ComposerPicture& picture, int x, int y, int w, int h, int red, int green, int blue)
{
    int r = int(g_composer.scale_x * 24.0f);
    const int colour[3] = {red, green, blue};
    int k0, k1, j0, j1;
    ComposerPicture::clip(x, w, picture.width, k0, k1);
    ComposerPicture::clip(y, h, picture.height, j0, j1);
    for (int j = j0; j < j1; ++j) {
        for (int k = k0; k < k1; ++k) {
            uint8_t* out = picture.at(x + k, y + j);
            float a = in_inner(k, j, w, h, r) ? 1.0f : edge_alpha(k, j, w, h, r);
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(std::clamp(int(float(out[c]) * (1.0f - a) + float(colour[c]) * a), 0, 255));
        }
    }
}

void composition_draw_soft_shadow(const ComposerPicture& picture, int x, int y, int w, int h, int radius)
{
    int k0, k1, j0, j1;
    ComposerPicture::clip(x, w, picture.width, k0, k1);
    ComposerPicture::clip(y, h, picture.height, j0, j1);
    for (int j = j0; j < j1; ++j) {
        for (int k = k0; k < k1; ++k) {
            uint8_t* out = picture.at(x + k, y + j);
            if (in_inner(k, j, w, h, radius)) {
                for (int c = 0; c < 3; ++c) out[c] = uint8_t(out[c] / 2);
                continue;
            }
            float a = edge_alpha(k, j, w, h, radius);
            float f = 1.0f - 0.5f * a * a;
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(float(out[c]) * f);
        }
    }
}

// Drawn at the bitmap's size times the output scale; the feather is measured
// in drawn pixels, so at scale 1 a drawn pixel is a bitmap pixel.
void composition_draw_feathered(const ComposerPicture& picture, int x, int y, int bitmap_width, int bitmap_height,
                                const uint8_t* bitmap_pixels)
{
    if (!bitmap_pixels || bitmap_width <= 0 || bitmap_height <= 0) return;
    float sx = g_composer.scale_x, sy = g_composer.scale_y;
    int dw = int(float(bitmap_width) * sx);
    int dh = int(float(bitmap_height) * sy);
    int e = int(std::sqrt(double(bitmap_width) * bitmap_width + double(bitmap_height) * bitmap_height) * sx * 0.1);
    int k0, k1, j0, j1;
    ComposerPicture::clip(x, dw, picture.width, k0, k1);
    ComposerPicture::clip(y, dh, picture.height, j0, j1);
    for (int j = j0; j < j1; ++j) {
        int src_y = std::min(int(float(j) / sy), bitmap_height - 1);
        for (int k = k0; k < k1; ++k) {
            int src_x = std::min(int(float(k) / sx), bitmap_width - 1);
            const uint8_t* src = bitmap_pixels + (size_t(src_y) * bitmap_width + src_x) * 4;
            uint8_t* out = picture.at(x + k, y + j);
            // Without a feather width every pixel is copied.
            if (e <= 0 || (k > e && k < dw - e && j > e && j < dh - e)) {
                std::copy_n(src, 3, out);
                continue;
            }
            float a = edge_alpha(k, j, dw, dh, e);
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(float(src[c]) * a + float(out[c]) * (1.0f - a));
        }
    }
}

float composition_wave_height(const ComposerPicture& picture, int x, int y, int amplitude, int count, float radius)
{
    long dx = x - picture.width / 2, dy = y - picture.height / 2;
    float f = radius > 0.0f ? std::clamp(std::sqrt(float(dx * dx + dy * dy)) / radius, 0.0f, 1.0f) : 1.0f;
    return (std::sin(f * float(count) * 3.14159f) + 1.0f) * 0.5f * ((1.0f - f) * float(amplitude));
}
