// Bitmap-font strips: the glyphs of a character list rendered through
// FreeType side by side in one RGBA row, separated by fully transparent
// columns, with their colours baked in. The game's bitmap font cuts the strip
// at those columns, so every empty column inside a glyph (the gap of '"' or of
// an accent) is bridged by one almost transparent pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StripColour {
    float r = 1, g = 1, b = 1;
};

struct FontStripStyle {
    int pixel_size = 20;       // FreeType pixel size of the em square
    StripColour top;           // fill colour at the top of the strip
    StripColour bottom;        // and at its bottom
    int outline = 0;           // dark rim around each glyph, in pixels
    int glow = 0;              // soft halo radius in pixels, 0 for none
    StripColour glow_colour;
    int gap = 2;               // transparent columns between glyphs
    bool slashed_zero = false; // a stroke across the zero, told from the letter O at a glance
};

struct FontStrip {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;        // rows of width x 4 bytes
    std::vector<int> glyph_columns;   // first column of each glyph, in list order
    std::vector<int> advances;        // FreeType advance of each character, pixels
};

// Renders every Latin-1 character of `characters` with the font file at
// `font_path`. False with a message when the font cannot be read or lacks a
// character.
bool font_strip_render(const std::string& font_path, const std::string& characters, const FontStripStyle& style,
                       FontStrip& strip, std::string& error);

// True when the font file maps the code point to a glyph.
bool font_has_character(const std::string& font_path, char32_t code_point);
