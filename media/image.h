// A decoded picture and the ways RGB pictures get their alpha.
#pragma once

#include <cstdint>

// Rows from the top without gaps: R, G, B, A per pixel, or one grey byte per
// pixel when is_grey is 1. The reader mallocs pixels; the caller frees them.
struct Image {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int has_alpha = 0;  // alpha from the file
    int is_grey = 0;
};

// How RGB pixels get their alpha (grey, palette and RGBA pictures ignore it);
// readers take the mode as an int.
namespace AlphaMode {
enum : int {
    Opaque = 0,
    BlackKey = 1,       // dark pixels transparent
    LuminanceRamp = 2,  // alpha follows brightness; with the tint on, one colour
    Alpha128 = 3,
    Alpha70 = 4,
    Alpha150 = 5,
    GlobalAlpha = 6,
    MagentaKey = 7,  // magenta pixels fully transparent
};
}  // namespace AlphaMode

// Settings the loaders write before reading pictures.
extern uint8_t g_image_alpha;  // alpha of non-keyed pixels in PNG modes 1, 6, 7
extern int g_image_tint_enabled;
extern uint8_t g_image_tint_r, g_image_tint_g, g_image_tint_b;

// Gives one RGBA pixel of a PNG RGB picture its alpha (and, for the keyed and
// tinted modes, its colour). Only the low byte of the mode counts.
void image_apply_png_alpha(uint8_t* rgba, int mode);
// The same for a 3-component JPEG 2000 picture: the colour never changes.
void image_apply_jp2_alpha(uint8_t* rgba, int mode);

// Turns a grey picture into RGBA (alpha 255) for consumers that index four
// bytes per pixel; other pictures are left alone. Returns 0, or -1 when memory
// runs out (the picture is unchanged then).
int image_expand_grey(Image& image);

// Frees the pixels and empties the record.
void image_free(Image& image);
