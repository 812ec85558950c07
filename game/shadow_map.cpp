// Drop-shadow maps of the paddle and ball sheets.
#include "game/shadow_map.h"

#include <utility>

namespace {

// Turns the alpha of a sheet into a soft black shadow: the alpha is copied out, blurred over and
// over between two buffers, then squared and scaled into the alpha of a picture whose colours stay
// 0.
constexpr int BLUR_PASSES = 20;
constexpr int SHADOW_MAX_ALPHA = 190;

// One pass: (up + down + left + right + 2 x centre) / 6, outside pixels 0.
void blur_alpha(const std::vector<uint8_t>& from, std::vector<uint8_t>& to)
{
    const int n = SHADOW_MAP_SIZE;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int at = y * n + x;
            // The weights add up to 6, so the result fits a byte (6 x 255 / 6 = 255). A lone 255
            // becomes 85, and 42 in each neighbour.
            int sum = 2 * from[at];
            if (y > 0) sum += from[at - n];
            if (y < n - 1) sum += from[at + n];
            if (x > 0) sum += from[at - 1];
            if (x < n - 1) sum += from[at + 1];
            to[at] = static_cast<uint8_t>(sum / 6);
        }
    }
}

} // namespace

std::vector<uint8_t> shadow_map_make(const uint8_t* rgba)
{
    const int pixels = SHADOW_MAP_SIZE * SHADOW_MAP_SIZE;
    std::vector<uint8_t> alpha(pixels);
    std::vector<uint8_t> scratch(pixels);
    for (int i = 0; i < pixels; ++i)
        alpha[i] = rgba[4 * i + 3];
    for (int pass = 0; pass < BLUR_PASSES; ++pass) {
        blur_alpha(alpha, scratch);
        // The newest pass is thus in alpha, however many passes run.
        std::swap(alpha, scratch);
    }
    std::vector<uint8_t> out(4 * pixels, 0);
    for (int i = 0; i < pixels; ++i) {
        const float a = alpha[i] / 255.0f;
        // Squaring thins the soft edge more than the core: 255 gives 190, but 128 gives 47.
        out[4 * i + 3] = static_cast<uint8_t>(a * a * SHADOW_MAX_ALPHA);
    }
    return out;
}
