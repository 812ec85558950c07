// What a player reads on the front-end screens: every line of bitmap text the
// screen draws over the menu backdrop, with the luminance contrast between
// its letters and the backdrop right behind it (the ratio
// (L1 + 0.05) / (L2 + 0.05) of the two relative luminances, 4.5 being the
// usual reading threshold).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/text/bitmap_font.h"

// Relative luminance of an sRGB colour (components 0..1).
double front_relative_luminance(double red, double green, double blue);
double front_contrast_ratio(double luminance_a, double luminance_b);

// One line of text as the screen drew it.
struct FrontTextLine {
    const BitmapFont* font = nullptr;
    float x = 0, y = 0, scale = 1;
    float red = 1, green = 1, blue = 1, alpha = 1;
    std::string text;
};

// The worst figure a line reached, and where.
struct FrontLineFigure {
    double contrast = 1e9;
    double letters = 0, backdrop = 0;  // the two luminances of that figure
    std::string screen;
    bool seen_whole = false;  // drawn at full alpha inside the screen at least once
};

// Collects the lines of one frame and measures them against the backdrop
// read back before the screen drew them.
class FrontContrastMeter {
public:
    // The font pictures, by font, as the program builds them.
    void add_font(const BitmapFont* font, const char* picture_path);

    void line_drawn(const FrontTextLine& line) { lines_.push_back(line); }
    // The backdrop alone (top-down RGB): the lines drawn so far are dropped.
    void backdrop_drawn(std::vector<uint8_t> rgb, int width, int height);
    // Measures the lines of the frame under `screen`; nothing without a
    // backdrop in this frame.
    void screen_drawn(const std::string& screen);

    const std::map<std::string, FrontLineFigure>& figures() const { return figures_; }
    int frames_measured() const { return frames_; }

private:
    struct FontPicture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
    };
    // Luminance of the line's letters: the darker tenth of the opaque pixels
    // of its glyphs at least half as bright as the brightest (the dark rims
    // and their blend with the fill aside), times the drawing colour;
    // negative when the line has no letter pixel.
    double letters_luminance(const FrontTextLine& line) const;
    // Luminance of the brightest twentieth of the backdrop under the line's box.
    double backdrop_luminance(int x0, int y0, int x1, int y1) const;

    std::map<const BitmapFont*, FontPicture> pictures_;
    std::vector<FrontTextLine> lines_;
    std::vector<uint8_t> backdrop_;
    int width_ = 0, height_ = 0;
    int frames_ = 0;
    std::map<std::string, FrontLineFigure> figures_;
};
