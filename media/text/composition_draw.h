// Drawing steps of the composer on an RGBA picture in output pixels. Every
// write outside the picture is skipped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "media/text/composition.h"

// A data-derived position or offset as an int, kept far from overflow.
inline int composer_int(float v)
{
    return v > 1e9f ? 1000000000 : v < -1e9f ? -1000000000 : int(v);
}

struct ComposerPicture {
    uint8_t* pixels;  // width x height x 4
    int width;
    int height;

    uint8_t* at(int x, int y) const { return pixels + (size_t(y) * width + x) * 4; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The part [first, last) of offsets 0..size-1 from origin that falls inside 0..limit-1.
    static void clip(int origin, int size, int limit, int& first, int& last)
    {
        first = std::max(0, -origin);
        last = int(std::min<long>(size, long(limit) - origin));
    }
};

// An 8-bit coverage of a rendered text (0 empty, 255 full).
struct TextCoverage {
    std::vector<uint8_t> values;
    int width = 0;
    int height = 0;
};

// Rasterises the text at the font's size; width or height 0 when nothing
// can be drawn (no glyph, no face, a size beyond the limits).
TextCoverage composition_text_coverage(const std::u16string& text, const CompositionFont& font);
// Scaled size of the text box at half the raster size; false without glyphs.
bool composition_measure_text(const std::u16string& text, const CompositionFont& font, int& width, int& height);
// pass 0 normal, 1 shadow. The box's top-left corner is at (x, y).
void composition_draw_text(const ComposerPicture& picture, const std::u16string& text, int x, int y,
                           const CompositionFont& font, int pass);
// The same with x the centre of the text.
void composition_draw_text_centred(const ComposerPicture& picture, const std::u16string& text, int x, int y,
                                   const CompositionFont& font, int pass);
// Grows a w x h mask by one step: 255 stays, a neighbour of a set pixel
// becomes 128; the border stays 0.
std::vector<uint8_t> composition_dilate_mask(const std::vector<uint8_t>& mask, int w, int h);

// Rounded, soft-edged box of the colour, edges ramping over 24 x scale x pixels.
void composition_draw_box(const ComposerPicture& picture, int x, int y, int w, int h, int red, int green, int blue);
// Darkens a soft-edged rectangle: inside halved, the edge ramp over radius.
void composition_draw_soft_shadow(const ComposerPicture& picture, int x, int y, int w, int h, int radius);
// Draws a bitmap (RGB only) whose edges fade into the picture.
void composition_draw_feathered(const ComposerPicture& picture, int x, int y, int bitmap_width, int bitmap_height,
                                const uint8_t* bitmap_pixels);
// Height of the concentric wave field of the picture at (x, y).
float composition_wave_height(const ComposerPicture& picture, int x, int y, int amplitude, int count, float radius);
