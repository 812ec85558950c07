// What a player reads on the front-end screens: every line of bitmap text the
// screen draws over the menu backdrop, with the luminance contrast between
// its letters as they stand in the back buffer and the backdrop right behind
// them (the ratio (L1 + 0.05) / (L2 + 0.05) of the two relative luminances,
// 4.5 being the usual reading threshold). The text hook only says where a
// line is; what it looks like is read from the pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/text/bitmap_font.h"

// Relative luminance of an sRGB colour (components 0..1).
double front_relative_luminance(double red, double green, double blue);
double front_contrast_ratio(double luminance_a, double luminance_b);

// Where a line of text was placed: its font, top-left corner, scale and the
// font's alpha (a line fading in or out is not expected to be read).
struct FrontTextLine {
    const BitmapFont* font = nullptr;
    float x = 0, y = 0, scale = 1, alpha = 1;
    std::string text;
};

// The worst figure a line reached, and where.
struct FrontLineFigure {
    double contrast = 1e9;
    double letters = 0, backdrop = 0;  // the two luminances of that figure
    std::string screen;
};

// A line that was drawn whole on a screen but could not be measured.
struct FrontUnmeasured {
    std::string text, screen, why;
};

// Collects the lines of one frame and measures them in the back buffer read
// once the screen is drawn, against the backdrop read before the screen drew
// anything over it.
class FrontContrastMeter {
public:
    // Where the glyphs of a font have their letter pixels: its picture as
    // the program reads it. A picture that cannot be read as RGBA leaves the
    // font's lines unmeasured.
    void add_font(const BitmapFont* font, const char* picture_path);

    void line_drawn(const FrontTextLine& line) { lines_.push_back(line); }
    // The backdrop alone (top-down RGB): the lines drawn so far are dropped.
    void backdrop_drawn(std::vector<uint8_t> rgb, int width, int height);
    // Measures the lines of the frame under `screen` in `drawn`, the back
    // buffer with the screen drawn (same size as the backdrop); nothing
    // without a backdrop in this frame.
    void screen_drawn(const std::string& screen, const std::vector<uint8_t>& drawn);

    // By text: the worst contrast of every line measured.
    const std::map<std::string, FrontLineFigure>& figures() const { return figures_; }
    // By screen: how many lines each of its frames measured (count -> frames).
    const std::map<std::string, std::map<int, int>>& lines_per_frame() const { return lines_per_frame_; }
    const std::vector<FrontUnmeasured>& unmeasured() const { return unmeasured_; }
    int frames_measured() const { return frames_; }

private:
    struct FontPicture {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
    };
    // Luminance of the line's letters in `drawn` (the screens draw light
    // text over a darker backdrop): the brighter tenth of the pixels whose
    // centre samples the core of a glyph (its opaque texels at least half as
    // bright as the brightest, the dark rims aside), which leaves out the
    // strokes' ends and corners blurred by the filtering; negative with
    // `why` set when the line has no such pixel or no font picture.
    double letters_luminance(const FrontTextLine& line, const std::vector<uint8_t>& drawn, std::string& why) const;
    // Luminance of the brightest twentieth of the backdrop under the line's box.
    double backdrop_luminance(int x0, int y0, int x1, int y1) const;

    std::map<const BitmapFont*, FontPicture> pictures_;
    std::vector<FrontTextLine> lines_;
    std::vector<uint8_t> backdrop_;
    int width_ = 0, height_ = 0;
    int frames_ = 0;
    std::map<std::string, FrontLineFigure> figures_;
    std::map<std::string, std::map<int, int>> lines_per_frame_;
    std::vector<FrontUnmeasured> unmeasured_;
};
