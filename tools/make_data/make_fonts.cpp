// The bitmap-font strips of the menus, the help, the HUD, the banners and the
// file dialogs, rendered from the DejaVu fonts with the game's own character
// lists, and the multiplier pictures drawn with the same fonts.
#include <algorithm>
#include <string>

#include "media/text/bitmap_font.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/text_fonts.h"
#include "tools/writers/font_strip_writer.h"
#include "tools/writers/png_writer.h"

namespace {

struct StripFile {
    const char* path;
    const char* font_file;
    const char* characters;
    FontStripStyle style;
};

FontStripStyle style(int size, StripColour top, StripColour bottom, int outline, int glow, StripColour glow_colour)
{
    FontStripStyle s;
    s.pixel_size = size;
    s.top = top;
    s.bottom = bottom;
    s.outline = outline;
    s.glow = glow;
    s.glow_colour = glow_colour;
    return s;
}

// The style of a font that shows level codes, whose zero must not pass for
// the letter O.
FontStripStyle code_style(FontStripStyle s)
{
    s.slashed_zero = true;
    return s;
}

FontStrip render(const char* font_file, const std::string& characters, const FontStripStyle& s)
{
    FontStrip strip;
    std::string error;
    if (!font_strip_render(dejavu_font(font_file), characters, s, strip, error)) throw DataError(error);
    return strip;
}

// "x2" to "x5" in orange on black, centred in 128 x 128.
void make_multipliers(const DataTree& out)
{
    for (int n = 2; n <= 5; ++n) {
        const std::string label = 'x' + std::to_string(n);
        FontStripStyle s = style(64, {1, 0.95f, 0.5f}, {1, 0.45f, 0.05f}, 0, 0, {});
        s.gap = 0;
        const FontStrip strip = render("DejaVuSans-Bold.ttf", label, s);
        Picture p(128, 128, false);
        const int x0 = (128 - strip.width) / 2, y0 = (128 - strip.height) / 2;
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x) {
                const uint8_t* px = &strip.rgba[(size_t(y) * size_t(strip.width) + size_t(x)) * 4];
                const float a = px[3] / 255.0f;
                p.set(x0 + x, y0 + y, {px[0] / 255.0f * a, px[1] / 255.0f * a, px[2] / 255.0f * a, 1});
            }
        p.black_rim();
        out.write("data/gfx/mult/multx" + std::to_string(n) + ".png", p.png());
    }
}

} // namespace

void make_fonts(const DataTree& out)
{
    const StripFile strips[] = {
        {"data/gfx/fontes/FONTE.PNG", "DejaVuSans.ttf", FONT_LIST_MAIN,
         style(17, {1, 1, 1}, {1, 1, 1}, 0, 0, {})},
        // Bold: a capital L's one stem stays clear when the dialogs draw it smaller.
        {"data/gfx/fontes/fonte_fichier.png", "DejaVuSans-Bold.ttf", FONT_LIST_FILE,
         style(12, {1, 1, 0.9f}, {0.9f, 0.9f, 0.8f}, 0, 0, {})},
        {"data/gfx/fontes/fonte_jeu.png", "DejaVuSansMono-Bold.ttf", FONT_LIST_GAME,
         style(19, {1, 1, 0.7f}, {1, 0.75f, 0.2f}, 0, 0, {})},
        {"data/gfx/fontes/bigfonte.png", "DejaVuSans-Bold.ttf", FONT_LIST_BIG,
         code_style(style(25, {1, 0.95f, 0.6f}, {1, 0.45f, 0.1f}, 2, 0, {}))},
        {"data/gfx/fontes/fontemenu0.png", "DejaVuSans-Bold.ttf", FONT_LIST_MENU,
         code_style(style(20, {1, 1, 1}, {0.85f, 0.9f, 1}, 1, 0, {}))},
        {"data/gfx/fontes/fontemenu1.png", "DejaVuSans-Bold.ttf", FONT_LIST_MENU,
         code_style(style(20, {1, 1, 0.85f}, {1, 0.85f, 0.4f}, 0, 1, {1, 0.5f, 0.1f}))},
    };
    for (const StripFile& file : strips) {
        const FontStrip strip = render(file.font_file, file.characters, file.style);
        PngWriteOptions options;
        options.colour_type = 6;
        out.write(file.path, png_write_memory(strip.width, strip.height, strip.rgba.data(), options));
    }
    make_multipliers(out);
}
