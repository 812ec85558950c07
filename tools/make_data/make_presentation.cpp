// The presentation: the intro picture, the three compositions in UTF-16LE with
// the fonts and the picture they name, all under data/presentation/.
#include <cmath>

#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/text_fonts.h"
#include "tools/writers/font_strip_writer.h"
#include "tools/writers/jp2_writer.h"
#include "tools/writers/text_writer.h"

namespace {

constexpr const char* FOLDER = "data/presentation/";

// Draws a font strip's glyphs over the picture, centred on (cx, cy).
void stamp(Picture& p, const FontStrip& strip, int cx, int cy)
{
    // The integer halves put a strip 5 pixels wide at cx 10 over columns 8 to 12.
    const int x0 = cx - strip.width / 2, y0 = cy - strip.height / 2;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) {
            const uint8_t* s = &strip.rgba[(size_t(y) * size_t(strip.width) + size_t(x)) * 4];
            // Picture::get has no bounds check, so the inside test must come before the blend
            // below. Parts of a glyph past the edge are simply dropped.
            if (s[3] == 0 || !p.inside(x0 + x, y0 + y)) continue;
            const Colour glyph{s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1};
            p.set(x0 + x, y0 + y, mix(p.get(x0 + x, y0 + y), glyph, s[3] / 255.0f));
        }
}

// Renders one line of text in the bold font with a vertical colour pair and no gap between glyphs.
// A renderer failure leaves here as a DataError carrying its message, so the caller can stamp the
// result without a check.
FontStrip rendered(const char* text, int size, StripColour top, StripColour bottom)
{
    FontStripStyle style;
    style.pixel_size = size;
    style.top = top;
    style.bottom = bottom;
    // Integer division scales the outline with the text: size 150 gets 7 and size 70 gets 3, while
    // a size below 20 would get 0.
    style.outline = size / 20;
    style.gap = 0;
    FontStrip strip;
    std::string error;
    if (!font_strip_render(dejavu_font("DejaVuSans-Bold.ttf"), text, style, strip, error)) throw DataError(error);
    return strip;
}

// The title card shown after the logo intro, at the 1280 x 1024 the picture
// player's resampler expects.
void make_intro_picture(const DataTree& out)
{
    Picture p(1280, 1024, false);
    p.paint([](float u, float v) {
        // The glow is 1 at (0.5, 0.45) and falls off faster vertically than sideways; at the left
        // edge on the same height it is exp(-1.5), about 0.22.
        const float glow = std::exp(-((u - 0.5f) * (u - 0.5f) * 6 + (v - 0.45f) * (v - 0.45f) * 10));
        // A checkerboard of 16 columns by 24 rows, 80 by about 43 pixels a cell, kept to the
        // bottom fifth of the picture.
        const float bricks = (int(u * 16) + int(v * 24)) % 2 == 0 && v > 0.8f ? 0.15f : 0.0f;
        return Colour{0.05f + 0.3f * glow + bricks, 0.07f + 0.35f * glow + bricks * 0.5f, 0.2f + 0.5f * glow, 1};
    });
    stamp(p, rendered("3D Orvinax", 150, {1, 0.92f, 0.6f}, {1, 0.5f, 0.15f}), 640, 420);
    stamp(p, rendered("Tessaline", 70, {0.85f, 0.95f, 1}, {0.5f, 0.7f, 1}), 640, 580);
    out.write(std::string(FOLDER) + "intro1.png", p.png());
}

// The composition's one picture, written only in JPEG 2000: a bevelled brick.
void make_brick_picture(const DataTree& out)
{
    const int side = 128;
    std::vector<std::vector<int32_t>> planes(3, std::vector<int32_t>(size_t(side) * size_t(side)));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Distance to the nearest side, 0 on the outermost pixels.
            const int edge = std::min(std::min(x, side - 1 - x), std::min(y, side - 1 - y));
            // The bevel is 10 pixels wide, and the diagonal splits it into a dark left and bottom
            // and a bright top and right. Pixel (5, 60) gets 0.55 and pixel (60, 5) gets 1.0.
            const float light = edge < 10 ? (x < y ? 0.55f : 1.0f) : 0.8f;
            const size_t i = size_t(y) * size_t(side) + size_t(x);
            // The factor never exceeds 1, so each plane stays within 8 bits without a clamp: red
            // is 132, 192 or 240.
            planes[0][i] = int32_t(std::lround(240 * light));
            planes[1][i] = int32_t(std::lround(120 * light));
            planes[2][i] = int32_t(std::lround(50 * light));
        }
    Jp2WriteOptions options;
    options.boxes = true;
    const std::vector<uint8_t> bytes = jp2_write_memory(side, side, planes, options);
    // An empty result is how the writer's failure shows here; it must not reach the output as an
    // empty file.
    if (bytes.empty()) throw DataError("pavage.jp2: the JPEG 2000 writer failed");
    out.write(std::string(FOLDER) + "pavage.jp2", bytes);
}

} // namespace

void make_presentation(const std::filesystem::path& source, const DataTree& out)
{
    for (const std::string& name : sorted_files(source / "compositions")) {
        const std::vector<uint8_t> text = read_source(source / "compositions" / name);
        std::vector<uint8_t> utf16;
        size_t bad = 0;
        if (!utf8_to_utf16le_crlf(std::string(text.begin(), text.end()), utf16, bad))
            throw DataError((source / "compositions" / name).string() + ": not UTF-8 at byte " + std::to_string(bad));
        out.write(std::string(FOLDER) + name, utf16);
    }
    out.write(std::string(FOLDER) + "titre.ttf", read_source(dejavu_font("DejaVuSans-Bold.ttf")));
    out.write(std::string(FOLDER) + "texte.ttf", read_source(dejavu_font("DejaVuSans.ttf")));
    make_intro_picture(out);
    make_brick_picture(out);
}
