#include "media/image.h"

#include <cstdlib>

uint8_t g_image_alpha = 255;
int g_image_tint_enabled = 0;
uint8_t g_image_tint_r = 0;
uint8_t g_image_tint_g = 0;
uint8_t g_image_tint_b = 0;

namespace {

// Alpha 0 below luminance 0.2, rising to 255 at 0.7. The sum is formed in
// double from single-precision constants and tested before rounding.
uint8_t luminance_ramp(int r, int g, int b)
{
    const float k = 1.0f / 255.0f;
    const double x = double(b) * k * double(0.1f) + double(g) * k * double(0.7f) + double(r) * k * double(0.2f);
    if (x > 0.7) return 255;
    const float rounded = float(x);
    if (rounded < 0.2) return 0;
    return uint8_t(int((double(rounded) - 0.2) * 510.0));
}

}  // namespace

void image_apply_png_alpha(uint8_t* p, int mode)
{
    const int r = p[0], g = p[1], b = p[2];
    switch (mode & 0xFF) {
    case AlphaMode::BlackKey:
        p[3] = r + g + b < 10 ? 0 : g_image_alpha;
        break;
    case AlphaMode::LuminanceRamp:
        p[3] = luminance_ramp(r, g, b);
        if (g_image_tint_enabled == 1) {
            p[0] = g_image_tint_r;
            p[1] = g_image_tint_g;
            p[2] = g_image_tint_b;
        }
        break;
    case AlphaMode::Alpha128:
        p[3] = 128;
        break;
    case AlphaMode::Alpha70:
        p[3] = 70;
        break;
    case AlphaMode::Alpha150:
        p[3] = 150;
        break;
    case AlphaMode::GlobalAlpha:
        p[3] = g_image_alpha;
        break;
    case AlphaMode::MagentaKey:
        if (abs(r - 255) < 3 && g < 3 && abs(b - 255) < 3) {
            p[0] = p[1] = p[2] = p[3] = 0;
        } else {
            p[3] = g_image_alpha;
        }
        break;
    default:
        p[3] = 255;
        break;
    }
}

void image_apply_jp2_alpha(uint8_t* p, int mode)
{
    const int sum = p[0] + p[1] + p[2];
    switch (mode & 0xFF) {
    case AlphaMode::BlackKey:
        p[3] = sum >= 50 ? 255 : 0;
        break;
    case AlphaMode::Alpha128:
        p[3] = 128;
        break;
    case AlphaMode::Alpha70:
        p[3] = 70;
        break;
    case AlphaMode::Alpha150:
        p[3] = 150;
        break;
    case AlphaMode::GlobalAlpha:
        p[3] = 0;
        break;
    case AlphaMode::MagentaKey:
        p[3] = sum == 0 ? 0 : 255;
        break;
    default:  // opaque, and the luminance ramp, which JPEG 2000 pictures do not take
        p[3] = 255;
        break;
    }
}

int image_expand_grey(Image& image)
{
    if (!image.is_grey || !image.pixels) return 0;
    const size_t n = size_t(image.width) * size_t(image.height);
    uint8_t* rgba = static_cast<uint8_t*>(malloc(n ? n * 4 : 1));
    if (!rgba) return -1;
    for (size_t i = 0; i < n; i++) {
        const uint8_t v = image.pixels[i];
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = v;
        rgba[4 * i + 3] = 255;
    }
    free(image.pixels);
    image.pixels = rgba;
    image.is_grey = 0;
    return 0;
}

void image_free(Image& image)
{
    free(image.pixels);
    image = Image{};
}
