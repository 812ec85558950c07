// A line of bitmap text as the game's F9 capture shows it, against the same
// line drawn from the font's picture alone over the panel behind it. The
// pixels a glyph texel reaches (sampled between texels as the device samples
// a 2D quad, pixel centres on whole coordinates) must show the glyphs over
// the panel, and the others the panel, read in the same row just left of
// the line. Each glyph must show pixels standing out of that panel: a line
// missing, or drawn over a panel of its own colour, cannot pass unseen.
// The device filters the texels' colours as they are, the clear ones black
// included, and then blends by the filtered coverage: a pixel a glyph covers
// by a part a shows a * a of its colour. At scales other than 1 the glyphs'
// edges fall between pixel centres, so such pixels lie inside the glyphs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "media/image.h"
#include "media/media_file.h"
#include "media/png_check.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_files.h"

// A 24-bit TGA with its rows from the top, as the game writes its captures.
struct Capture {
    using Pixel = std::array<int, 3>;  // red, green, blue
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;

    // Empty when the file is not such a capture.
    explicit Capture(const std::string& path)
    {
        constexpr size_t HEADER = 18;
        if (!win_read_file(path.c_str(), bytes, MEDIA_FILE_MAX_BYTES) || bytes.size() < HEADER || bytes[16] != 24) return;
        const int w = bytes[12] | bytes[13] << 8, h = bytes[14] | bytes[15] << 8;
        if (bytes.size() == HEADER + size_t(w) * size_t(h) * 3) width = w, height = h;
    }
    // The same pixels from a frame read back as top-down RGBA.
    Capture(const std::vector<uint8_t>& rgba, int w, int h) : width(w), height(h), bytes(18 + size_t(w) * size_t(h) * 3)
    {
        for (size_t i = 0; i < size_t(w) * size_t(h); i++)
            for (size_t c = 0; c < 3; c++) bytes[18 + i * 3 + c] = rgba[i * 4 + 2 - c];
    }
    Pixel at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const size_t i = 18 + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {bytes[i + 2], bytes[i + 1], bytes[i]};
    }
};

// The frame drawn so far on g_renderer, saved as the F9 capture saves it
// (to `prefix`0000.tga, removed once read).
inline Capture renderer_capture(const std::string& prefix)
{
    if (g_renderer.save_screenshot(prefix.c_str()) != 0) return Capture("");
    const Capture capture(prefix + "0000.tga");
    std::remove((prefix + "0000.tga").c_str());
    return capture;
}

// A font's picture, read as the program reads it, and its glyphs cut from it.
class FontPicture {
public:
    FontPicture(const char* path, const char* characters)
    {
        std::vector<uint8_t> file;
        if (!win_read_file(path, file, MEDIA_FILE_MAX_BYTES) ||
            !png_read_whole(file.data(), file.size(), picture_, AlphaMode::Opaque).empty() || !picture_.has_alpha)
            return;
        layout_.build_pages(picture_, characters, 0);
    }
    ~FontPicture() { image_free(picture_); }
    FontPicture(const FontPicture&) = delete;
    FontPicture& operator=(const FontPicture&) = delete;

    bool read() const { return picture_.pixels && picture_.has_alpha; }

    // The line's filtered colour and its coverage at (u, v) in picture
    // pixels from the line's top-left corner, and the place in the text of
    // the glyph sampled (the text's length past its last glyph).
    struct Sample {
        std::array<double, 4> colour;
        size_t character;
    };
    Sample sample(const std::string& text, double u, double v) const
    {
        double pen = 0;
        for (size_t i = 0; i < text.size(); i++) {
            if (text[i] == ' ') {
                pen += layout_.space_width;
                continue;
            }
            const int g = layout_.glyph_index(uint8_t(text[i]));
            if (g < 0) continue;
            const BitmapGlyph& glyph = layout_.glyphs[g];
            if (u < pen + glyph.width) return {glyph_sample(glyph, u - pen, v), i};
            pen += glyph.width + layout_.spacing;
        }
        return {{0, 0, 0, 0}, text.size()};
    }
    bool has_glyph(char c) const { return c != ' ' && layout_.glyph_index(uint8_t(c)) >= 0; }
    int text_width(const std::string& text) const { return layout_.text_width(text.c_str()); }
    int height() const { return picture_.height; }

private:
    // Bilinear between the glyph's texel centres; texels past its edges are clear and black.
    std::array<double, 4> glyph_sample(const BitmapGlyph& glyph, double u, double v) const
    {
        std::array<double, 4> sum = {0, 0, 0, 0};
        if (u < 0) return sum;
        const double x = u - 0.5, y = v - 0.5;
        const int left = int(std::floor(x)), top = int(std::floor(y));
        for (int dy = 0; dy < 2; dy++)
            for (int dx = 0; dx < 2; dx++) {
                const int tx = left + dx, ty = top + dy;
                if (tx < 0 || tx >= glyph.width || ty < 0 || ty >= picture_.height) continue;
                const double weight = (dx ? x - left : 1 - (x - left)) * (dy ? y - top : 1 - (y - top));
                const size_t at = size_t(ty) * size_t(picture_.width) + size_t(glyph.source_column + tx);
                const uint8_t* p = picture_.pixels + at * 4;
                for (int c = 0; c < 3; c++) sum[c] += weight * p[c];
                sum[3] += weight * p[3] / 255.0;
            }
        return sum;
    }

    Image picture_;
    BitmapFont layout_;
};

// How the capture shows a line drawn at (x, y) at the scale.
struct DrawnText {
    // Pixels three quarters and more covered that the capture shows as the
    // glyph's, standing out of the panel, and those no glyph reaches.
    int covered = 0, clear = 0;
    int wrong = 0;
    std::string first_wrong;
    std::string unseen;  // the line's glyphs of which the capture shows no such covered pixel
};

inline DrawnText drawn_text(const Capture& capture, const FontPicture& font, const std::string& text, float x, float y,
                            float scale)
{
    constexpr int COVERED_TOLERANCE = 40;  // filtering differs at the strokes' edges
    constexpr int PANEL_TOLERANCE = 8;
    DrawnText seen;
    std::vector<bool> shown(text.size(), false);
    const int right = int(std::ceil(x + float(font.text_width(text)) * scale));
    const int bottom = int(std::ceil(y + float(font.height()) * scale));
    for (int py = int(y); py < bottom; py++) {
        const Capture::Pixel panel = capture.at(int(x) - 3, py);
        for (int px = int(x); px < right; px++) {
            const FontPicture::Sample sample = font.sample(text, (px - x) / scale, (py - y) / scale);
            const std::array<double, 4>& s = sample.colour;
            const bool covered = s[3] >= 0.75, reached = s[3] > 0;
            const Capture::Pixel drawn = capture.at(px, py);
            int off = 0, standing_out = 0;
            for (int c = 0; c < 3; c++) {
                const int expected = int(std::lround(s[c] * s[3] + panel[c] * (1 - s[3])));
                off = std::max(off, std::abs(drawn[c] - expected));
                standing_out = std::max(standing_out, std::abs(drawn[c] - panel[c]));
            }
            if (!reached) seen.clear++;
            if (off <= (reached ? COVERED_TOLERANCE : PANEL_TOLERANCE)) {
                if (covered && standing_out > COVERED_TOLERANCE) {
                    seen.covered++;
                    shown[sample.character] = true;
                }
                continue;
            }
            if (seen.wrong++ == 0) {
                char line[160];
                std::snprintf(line, sizeof line, "(%d, %d), %s: drawn %d %d %d over the panel's %d %d %d", px, py,
                              reached ? "a glyph's" : "no glyph's", drawn[0], drawn[1], drawn[2], panel[0], panel[1],
                              panel[2]);
                seen.first_wrong = line;
            }
        }
    }
    for (size_t i = 0; i < text.size(); i++)
        if (font.has_glyph(text[i]) && !shown[i]) seen.unseen += text[i];
    return seen;
}

// A line of text and the place of its top-left corner.
struct DrawnLine {
    std::string text;
    float x, y;
};

// Each line drawn in the font of the picture, at the scale, in its place.
inline void expect_drawn(const Capture& capture, const char* picture, const char* characters,
                         const std::vector<DrawnLine>& lines, float scale, const std::string& where)
{
    const FontPicture font(picture, characters);
    ASSERT_TRUE(font.read()) << picture;
    for (const DrawnLine& line : lines) {
        const DrawnText seen = drawn_text(capture, font, line.text, line.x, line.y, scale);
        EXPECT_GE(seen.covered, int(line.text.size())) << where << ", " << line.text;
        EXPECT_EQ(seen.unseen, "") << where << ", " << line.text << ": glyphs not seen";
        EXPECT_EQ(seen.wrong, 0) << where << ", " << line.text << ": " << seen.first_wrong;
    }
}
