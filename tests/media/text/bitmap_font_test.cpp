#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/text/bitmap_font.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/writers/png_writer.h"

namespace {

// A font strip of the given height: glyphs of the given widths, each opaque
// white with alpha 255 in one row only (so that columns count, not rows),
// separated by `gap` transparent columns after `lead` leading ones.
struct Strip {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    std::vector<int> starts;

    Strip(std::vector<int> widths, int h, int lead = 0, int gap = 1) : height(h)
    {
        width = lead;
        for (int w : widths) {
            starts.push_back(width);
            width += w + gap;
        }
        rgba.assign(size_t(width) * h * 4, 0);
        for (size_t g = 0; g < widths.size(); ++g)
            for (int x = starts[g]; x < starts[g] + widths[g]; ++x) {
                int y = (x + int(g)) % h;  // alpha in a different row per column
                uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(x % 2 ? 255 : 1);
            }
    }
    Image image()
    {
        Image i;
        i.pixels = rgba.data();
        i.width = width;
        i.height = height;
        i.has_alpha = 1;
        return i;
    }
};

TEST(BitmapFontCut, GlyphsFoundInListOrderAndPackedIntoRows)
{
    // A row takes glyphs while their right end stays within 255 of its first column.
    Strip strip({3, 120, 120, 120, 7}, 20, 2, 1);
    BitmapFont font;
    Image image = strip.image();
    std::vector<std::vector<uint8_t>> pages = font.build_pages(image, "ab\xE9" "cd", 40);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(font.glyph_height, 20);
    EXPECT_EQ(font.texture_base, 40);
    struct Expect {
        int column, width, tx, ty;
    } expected[] = {{2, 3, 0, 0}, {6, 120, 4, 0}, {127, 120, 125, 0}, {248, 120, 0, 21}, {369, 7, 121, 21}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(font.glyphs[i].source_column, expected[i].column) << i;
        EXPECT_EQ(font.glyphs[i].width, expected[i].width) << i;
        EXPECT_EQ(font.glyphs[i].texture_x, expected[i].tx) << i;
        EXPECT_EQ(font.glyphs[i].texture_y, expected[i].ty) << i;
        EXPECT_EQ(font.glyphs[i].texture_id, 40) << i;
    }
    EXPECT_EQ(font.glyph_index('b'), 1);
    EXPECT_EQ(font.glyph_index(0xE9), 2);
    EXPECT_EQ(font.glyph_index(0x100 + 'a'), 0);  // the low 8 bits count
    EXPECT_EQ(font.glyph_index('z'), -1);
    // The strip is copied with its separators; the row between rows stays clear.
    const std::vector<uint8_t>& page = pages[0];
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 124; ++x)
            ASSERT_EQ(page[(size_t(y) * 256 + x) * 4 + 3], strip.rgba[(size_t(y) * strip.width + 2 + x) * 4 + 3]);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(page[(size_t(20) * 256 + x) * 4 + 3], 0);
}

TEST(BitmapFontCut, DuplicatesAndTheExtraEmptyPage)
{
    // Height 127: rows at 0 and 128; after the second row 256 + 127 > 256,
    // so an empty page follows.
    Strip strip({200, 200, 200, 200}, 127);
    BitmapFont font;
    Image image = strip.image();
    std::vector<std::vector<uint8_t>> pages = font.build_pages(image, "aabc", 7);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(font.glyph_index('a'), 1);  // the last occurrence
    EXPECT_EQ(font.glyphs[0].source_column, 0);
    EXPECT_EQ(font.glyphs[1].source_column, 201);
    EXPECT_EQ(font.glyphs[1].texture_y, 128);
    EXPECT_EQ(font.glyphs[2].texture_id, 8);
    EXPECT_EQ(font.glyphs[2].texture_y, 0);
    EXPECT_EQ(font.glyphs[3].texture_y, 128);
    for (uint8_t v : pages[2]) ASSERT_EQ(v, 0);
    // A page exactly filled by its rows is followed by an empty page.
    Strip tall({5}, 256);
    Image tall_image = tall.image();
    EXPECT_EQ(font.build_pages(tall_image, "x", 1).size(), 2u);
}

// Damaged pictures keep the builder inside the picture and its 16 pages.
TEST(BitmapFontCut, DamagedPicturesGiveFewerGlyphs)
{
    BitmapFont font;
    Strip short_strip({4, 4}, 10);
    Image image = short_strip.image();
    font.build_pages(image, "abcd", 0);
    EXPECT_EQ(font.glyph_index('b'), 1);
    EXPECT_EQ(font.glyph_index('c'), -1);
    EXPECT_EQ(font.glyphs[3].width, 0);

    Strip wide({3, 300, 3}, 10);
    image = wide.image();
    font.build_pages(image, "abc", 0);
    EXPECT_EQ(font.glyph_index('b'), -1);
    EXPECT_EQ(font.glyph_index('c'), 2);
    EXPECT_EQ(font.glyphs[2].texture_x, 0);

    image.has_alpha = 0;  // an RGB picture has no separators
    EXPECT_TRUE(font.build_pages(image, "abc", 0).empty());
    EXPECT_EQ(font.glyph_index('a'), -1);

    Strip over_tall({3}, 257);
    image = over_tall.image();
    EXPECT_TRUE(font.build_pages(image, "a", 0).empty());
    image = short_strip.image();
    image.height = 0;
    EXPECT_TRUE(font.build_pages(image, "a", 0).empty());
    image = short_strip.image();
    image.width = 0;
    EXPECT_TRUE(font.build_pages(image, "a", 0).empty());

    // 300 glyphs of 200 pixels at height 100: two rows a page, 16 pages at most.
    Strip many(std::vector<int>(300, 200), 100);
    image = many.image();
    std::string list(300, 'x');
    for (int i = 0; i < 256; ++i) list[i] = char(i);
    std::vector<std::vector<uint8_t>> pages = font.build_pages(image, list.c_str() + 1, 0);
    EXPECT_EQ(pages.size(), 16u);
    EXPECT_EQ(font.characters.size(), 256u);
    EXPECT_EQ(font.glyph_index(32), 31);
    EXPECT_EQ(font.glyphs[31].texture_id, 15);
    EXPECT_EQ(font.glyph_index(33), -1);  // no page left

    Image none;
    EXPECT_TRUE(font.build_pages(none, nullptr, 0).empty());
    EXPECT_EQ(font.characters.size(), 223u);  // the default list
    font.build("no/such/font.png", "ab", 3);
    EXPECT_EQ(font.page_count, 0);
    EXPECT_EQ(font.text_width("ab"), 0);
}

// A font file that gives no font names what is wrong with it, as the file
// layer, the PNG check or the cutting finds it, and the font gets no glyphs.
TEST(BitmapFontFile, EachFaultIsNamedAndGivesNoGlyphs)
{
    ScratchFolder scratch;
    // One glyph 4 pixels wide, between clear columns.
    const auto picture = [](int height, int colour_type) {
        const int channels = colour_type == 6 ? 4 : colour_type == 2 ? 3 : 1;
        std::vector<uint8_t> pixels(size_t(8) * height * channels, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 2; x < 6; ++x)
                for (int c = 0; c < channels; ++c) pixels[(size_t(y) * 8 + x) * channels + c] = 255;
        PngWriteOptions options;
        options.colour_type = colour_type;
        const std::vector<uint8_t> file = png_write_memory(8, height, pixels.data(), options);
        return std::string(file.begin(), file.end());
    };
    scratch.write("good.png", picture(10, 6));
    const uint8_t dot_pixel[4] = {255, 255, 255, 255};
    const std::vector<uint8_t> dot = png_write_memory(1, 1, dot_pixel, PngWriteOptions{});
    scratch.write("dot.png", std::string(dot.begin(), dot.end()));  // the smallest font: one glyph of one pixel
    scratch.write("rgb.png", picture(10, 2));
    scratch.write("grey.png", picture(10, 0));
    scratch.write("tall.png", picture(257, 6));
    std::string damaged = picture(10, 6);
    damaged[damaged.size() - 20] ^= 1;  // in the picture data
    scratch.write("crc.png", damaged);
    scratch.write("empty.png", "");
    std::filesystem::create_directory(scratch.path() + "/folder.png");
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"good.png", ""},
        {"dot.png", ""},
        {"missing.png", "missing"},
        {"folder.png", "a folder, not a file"},
        {"empty.png", "empty"},
        {"rgb.png", "a picture without alpha, whose glyphs cannot be told apart"},
        {"grey.png", "a picture without alpha, whose glyphs cannot be told apart"},
        {"tall.png", "a picture 257 pixels high, more than a font's 256"},
        {"crc.png", "chunk IDAT at byte 33 fails its CRC"},
    };
    for (const auto& c : cases) {
        const std::string path = scratch.path() + "/" + c.file;
        BitmapFont font;
        EXPECT_EQ(font.build(path.c_str(), "a", 0), c.fault) << c.file;
        EXPECT_EQ(bitmap_font_file_fault(path.c_str()), c.fault) << c.file;
        EXPECT_EQ(font.glyph_index('a'), *c.fault ? -1 : 0) << c.file;
    }
}

TEST(BitmapFontMeasure, WidthsOfTexts)
{
    Strip strip({4, 9}, 10);
    BitmapFont font;
    Image image = strip.image();
    font.build_pages(image, "ab", 0);
    struct Case {
        const char* text;
        int width;
    } cases[] = {{"", 0}, {"   ", 30}, {"a", 5}, {"ab", 15}, {"a?b", 15}, {"b b", 30}};
    for (const Case& c : cases) EXPECT_EQ(font.text_width(c.text), c.width) << c.text;
}

TEST(BitmapFontLists, GameCharacterLists)
{
    EXPECT_EQ(std::strlen(FONT_LIST_MAIN), 128u);
    EXPECT_EQ(std::strlen(FONT_LIST_FILE), 84u);
    EXPECT_EQ(std::strlen(FONT_LIST_MENU), 83u);
    EXPECT_EQ(std::strncmp(FONT_LIST_FILE, FONT_LIST_MENU, 83), 0);
    EXPECT_EQ(uint8_t(FONT_LIST_FILE[83]), 244);
    EXPECT_EQ(std::strchr(FONT_LIST_MAIN, '`'), nullptr);
    EXPECT_EQ(uint8_t(FONT_LIST_MAIN[127]), 255);
    EXPECT_EQ(std::strlen(FONT_LIST_GAME), 37u);
    EXPECT_EQ(std::strlen(FONT_LIST_BIG), 50u);
    EXPECT_EQ(g_font_main.spacing, 1);
    EXPECT_EQ(g_font_main.space_width, 10);
    EXPECT_EQ(g_font_main.glyph_index('A'), -1);
}

}  // namespace
