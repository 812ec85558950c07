/*
 * Measures how well text stands out from what was behind it, by comparing two pictures of the same
 * screen. A caller registers the fonts, hands over the backdrop without text, reports the lines as
 * they are drawn, and then passes the finished screen. That last step finds the pixels of the
 * letters through the font picture, sets them against the backdrop with the WCAG contrast formula
 * and keeps the worst reading for each text. The order matters: a new backdrop discards the
 * pending lines, and a finished screen uses up both. A line whose letters cannot be measured is
 * filed with a reason.
 */
#include "tests/app/players_eye_front_contrast.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/game_picture.h"
#include "media/image.h"

namespace {

// The sRGB curve, a straight line near black and a power above it: 0.5 becomes about 0.214.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Relative luminance of an 8-bit sRGB pixel, through a table of the channel values.
double pixel_luminance(const uint8_t* rgb)
{
    // Built once, on the first call; the loops below ask for every pixel, which would make pow
    // costly.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = linear(double(i) / 255.0);
        return t;
    }();
    return 0.2126 * table[rgb[0]] + 0.7152 * table[rgb[1]] + 0.0722 * table[rgb[2]];
}

// The value below which `share` of the values lie; negative for none.
double quantile(std::vector<double> values, double share)
{
    if (values.empty()) return -1.0;
    // The min keeps a share of 1 inside the array. With 100 values a share of 0.9 picks index 90
    // in sorted order. The values come by copy because nth_element reorders them.
    const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

// Text of spaces or of characters the font lacks draws nothing, and must not be filed as a failed
// measurement.
bool has_glyph(const FrontTextLine& line)
{
    for (unsigned char c : line.text)
        if (c != ' ' && line.font->glyph_index(c) >= 0) return true;
    return false;
}

}  // namespace

double front_relative_luminance(double red, double green, double blue)
{
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double front_contrast_ratio(double luminance_a, double luminance_b)
{
    // The order of the two does not matter. The 0.05 keeps black from dividing by zero and limits
    // the ratio to 1.05 / 0.05 = 21, white on black.
    return (std::max(luminance_a, luminance_b) + 0.05) / (std::min(luminance_a, luminance_b) + 0.05);
}

void FrontContrastMeter::add_font(const BitmapFont* font, const char* picture_path)
{
    Image picture;
    // The font then stays out of pictures_, and its lines are filed later with that as the reason.
    if (!game_picture_load(picture_path, AlphaMode::Opaque, picture)) return;
    if (!picture.is_grey && picture.has_alpha) {
        FontPicture& p = pictures_[font];
        p.width = picture.width;
        p.height = picture.height;
        // Copied because image_free releases the pixels. The four bytes per texel are why grey
        // pictures and those without alpha are turned away above.
        p.rgba.assign(picture.pixels, picture.pixels + size_t(picture.width) * size_t(picture.height) * 4);
    }
    image_free(picture);
}

void FrontContrastMeter::backdrop_drawn(std::vector<uint8_t> rgb, int width, int height)
{
    backdrop_ = std::move(rgb);
    width_ = width;
    height_ = height;
    lines_.clear();
}

double FrontContrastMeter::letters_luminance(const FrontTextLine& line, const std::vector<uint8_t>& drawn,
                                             std::string& why) const
{
    const auto found = pictures_.find(line.font);
    if (found == pictures_.end()) {
        why = "its font picture could not be read as RGBA";
        return -1.0;
    }
    const FontPicture& p = found->second;
    const BitmapFont& font = *line.font;
    // A picture shorter than the glyph height must not be read past its last row.
    const int rows = std::min(p.height, font.glyph_height);
    auto texel = [&](int column, int row) { return &p.rgba[(size_t(row) * size_t(p.width) + size_t(column)) * 4]; };
    // The glyphs as draw_text lays them out, and the brightest opaque texel among them.
    struct Placed {
        const BitmapGlyph* glyph;
        float left;
    };
    std::vector<Placed> placed;
    double brightest = 0.0;
    float pen = line.x;
    for (unsigned char c : line.text) {
        const int g = font.glyph_index(c);
        if (c == ' ') {
            // The pen has to move as in draw_text: a space adds its own width without the spacing,
            // and a character without a glyph adds nothing.
            pen += float(font.space_width) * line.scale;
            continue;
        }
        if (g < 0) continue;
        const BitmapGlyph& glyph = font.glyphs[g];
        placed.push_back({&glyph, pen});
        pen += float(glyph.width + font.spacing) * line.scale;
        for (int y = 0; y < rows; ++y)
            for (int x = glyph.source_column; x < std::min(p.width, glyph.source_column + glyph.width); ++x)
                if (texel(x, y)[3] >= 250) brightest = std::max(brightest, pixel_luminance(texel(x, y)));
    }
    // Every back-buffer pixel whose centre samples a core texel.
    std::vector<double> letters;
    for (const Placed& at : placed) {
        const BitmapGlyph& glyph = *at.glyph;
        // Rounding up starts at the first pixel not left of the glyph, so the offset below is not
        // negative and int() rounds it down. With left 10.5 and scale 2, pixel 11 samples column 0
        // and pixel 13 column 1.
        const int x0 = int(std::ceil(at.left)), x1 = int(std::ceil(at.left + float(glyph.width) * line.scale));
        const int y0 = int(std::ceil(line.y)), y1 = int(std::ceil(line.y + float(rows) * line.scale));
        for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) {
                const int column = glyph.source_column + int((float(x) - at.left) / line.scale);
                const int row = int((float(y) - line.y) / line.scale);
                // Rounding can land one texel past the glyph, in its neighbour's column or below
                // the picture.
                if (column >= std::min(p.width, glyph.source_column + glyph.width) || row >= rows) continue;
                const uint8_t* t = texel(column, row);
                // Keeps the core of the letters: with a brightest texel of 0.8, one of 0.3 is left
                // out. Dark outlines and soft edges would otherwise pull the letters' figure down.
                if (t[3] < 250 || pixel_luminance(t) < 0.5 * brightest) continue;
                letters.push_back(pixel_luminance(&drawn[(size_t(y) * size_t(width_) + size_t(x)) * 3]));
            }
    }
    if (letters.empty()) why = "no pixel of it falls on a letter";
    // Near the top but not the maximum, so a few stray bright pixels do not decide; an empty list
    // gives -1, the mark for not measured.
    return quantile(letters, 0.9);
}

double FrontContrastMeter::backdrop_luminance(int x0, int y0, int x1, int y1) const
{
    std::vector<double> behind;
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
            behind.push_back(pixel_luminance(&backdrop_[(size_t(y) * size_t(width_) + size_t(x)) * 3]));
    // The bright end of the backdrop is the hard case for light letters; the brightest twentieth
    // is ignored.
    return quantile(behind, 0.95);
}

void FrontContrastMeter::screen_drawn(const std::string& screen, const std::vector<uint8_t>& drawn)
{
    // Without a backdrop, such as on a second call for the same one, the frame is not counted.
    if (backdrop_.empty()) return;
    ++frames_;
    int measured = 0;
    for (const FrontTextLine& line : lines_) {
        const int x0 = int(std::floor(line.x));
        const int y0 = int(std::floor(line.y));
        const int x1 = int(std::ceil(line.x + float(line.font->text_width(line.text.c_str())) * line.scale));
        const int y1 = int(std::ceil(line.y + float(line.font->glyph_height) * line.scale));
        const bool inside = x0 >= 0 && y0 >= 0 && x1 <= width_ && y1 <= height_;
        // Lines fading or partly off the screen are not there to be read; blanks show nothing.
        if (!inside || line.alpha < 0.99f || !has_glyph(line)) continue;
        std::string why;
        // The readback is indexed with the backdrop's width, so a picture of another size is not
        // touched; why then stays empty and the general reason is filed.
        const double letters = drawn.size() == backdrop_.size() ? letters_luminance(line, drawn, why) : -1.0;
        if (letters < 0.0) {
            // A line stays up for many frames, so it is filed once per text and screen.
            const bool known = std::any_of(unmeasured_.begin(), unmeasured_.end(), [&](const FrontUnmeasured& u) {
                return u.text == line.text && u.screen == screen;
            });
            if (!known) unmeasured_.push_back({line.text, screen, why.empty() ? "the screen could not be read" : why});
            continue;
        }
        ++measured;
        FrontLineFigure& figure = figures_[line.text];
        const double backdrop = backdrop_luminance(x0, y0, x1, y1);
        const double contrast = front_contrast_ratio(letters, backdrop);
        // The lowest contrast wins, and its values are stored together so that they describe the
        // same frame.
        if (contrast < figure.contrast) {
            figure.contrast = contrast;
            figure.letters = letters;
            figure.backdrop = backdrop;
            figure.screen = screen;
        }
    }
    // Counts frames by how many lines were measured in them, those with none included.
    ++lines_per_frame_[screen][measured];
    lines_.clear();
    backdrop_.clear();
}
