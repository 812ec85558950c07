// The set's bitmap-font strips, cut and packed as the game does: one glyph per
// listed character, each about as wide as its character's advance, within
// the pages each font may use before it overwrites its neighbours' textures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/png_read.h"
#include "media/text/bitmap_font.h"
#include "tests/gamedata/generated_set.h"
#include "tools/writers/font_strip_writer.h"

namespace {

struct FontCase {
    const char* picture;
    const char* list;
    int base;
    int max_pages;
    const char* outline_font;  // the DejaVu face and size it was drawn from
    int pixel_size;
};

const FontCase FONTS[] = {
    {"fonte_fichier.png", FONT_LIST_FILE, 1, 1, "DejaVuSans-Bold.ttf", 12},
    {"fontemenu0.png", FONT_LIST_MENU, 210, 2, "DejaVuSans-Bold.ttf", 20},
    {"fontemenu1.png", FONT_LIST_MENU, 212, 2, "DejaVuSans-Bold.ttf", 20},
    {"fonte_jeu.png", FONT_LIST_GAME, 214, 6, "DejaVuSansMono-Bold.ttf", 19},
    {"FONTE.PNG", FONT_LIST_MAIN, 500, 11, "DejaVuSans.ttf", 17},
    {"bigfonte.png", FONT_LIST_BIG, 155, 16, "DejaVuSans-Bold.ttf", 25},
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.picture; }

class FontSet : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontSet, OneGlyphPerCharacterWithinThePageBudget)
{
    const FontCase& c = GetParam();
    Image image;
    png_read((generated_set() / "data/gfx/fontes" / c.picture).c_str(), image, AlphaMode::Opaque);
    ASSERT_NE(image.pixels, nullptr) << c.picture;
    ASSERT_TRUE(image.has_alpha) << c.picture;

    // Every column is either a separator (all four bytes zero) or part of a
    // glyph (some alpha); the glyph runs are exactly the listed characters.
    int runs = 0;
    bool in_glyph = false;
    for (int x = 0; x < image.width; ++x) {
        bool any_alpha = false, any_byte = false;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            any_alpha = any_alpha || p[3] != 0;
            any_byte = any_byte || p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0;
        }
        EXPECT_EQ(any_alpha, any_byte) << c.picture << " column " << x << " is neither separator nor glyph";
        if (any_alpha && !in_glyph) runs++;
        in_glyph = any_alpha;
    }
    EXPECT_EQ(runs, int(std::strlen(c.list))) << c.picture;

    BitmapFont font;
    const auto pages = font.build_pages(image, c.list, c.base);
    EXPECT_LE(int(pages.size()), c.max_pages) << c.picture;

    FontStrip reference;
    std::string error;
    FontStripStyle style;
    style.pixel_size = c.pixel_size;
    const std::string face = std::string(GAME_DEJAVU_DIR) + "/" + c.outline_font;
    ASSERT_TRUE(font_strip_render(face, c.list, style, reference, error)) << error;
    for (size_t k = 0; k < std::strlen(c.list); ++k) {
        const int index = font.glyph_index(static_cast<unsigned char>(c.list[k]));
        ASSERT_GE(index, 0) << c.picture << " character " << c.list[k];
        const float width = float(font.glyphs[index].width), advance = float(reference.advances[k]);
        EXPECT_GE(width, 0.5f * advance) << c.picture << " character " << c.list[k];
        EXPECT_LE(width, 2.0f * advance) << c.picture << " character " << c.list[k];
        EXPECT_LT(font.glyphs[index].width, BITMAP_FONT_PAGE_SIZE);
    }
    image_free(image);
}

INSTANTIATE_TEST_SUITE_P(EveryFont, FontSet, ::testing::ValuesIn(FONTS), [](const auto& test) {
    std::string name = test.param.picture;
    return name.substr(0, name.find('.'));
});

}  // namespace
