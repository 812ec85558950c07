// The description files and pictures of the set, read with the game's own
// schemas and picture loader: every key set, every named file present at its
// size, brick footprints as intended, tiles that meet without seams and
// sprite boxes over visible pixels.
#include "game/background_set.h"
#include "game/brick_types.h"
#include "game/level_texture_plan.h"
#include "game/game_picture.h"
#include "game/shadow_map.h"
#include "game/sprite_sheets.h"
#include "game/sprite_sheet_schema.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/set_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Reads the generated set through the game's own readers and checks the globals and pictures that
// come out. The fixture fills the main description's globals before each test and clears them
// afterwards, along with any background set a test has read. Picture tests go through load_square,
// which checks form and size first, so that the pixel loops after it can index by the expected
// size. Box coordinates are turned into pixels by multiplying by 255, although the sheets are 256
// pixels wide.
class DescriptionSet : public ::testing::Test {
protected:
    void SetUp() override { read_set_descriptions(); }
    void TearDown() override
    {
        background_set_clear();
        main_description_reset();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it is there for the
    // whole of both.
    GeneratedSetFolder folder;
};

// Frees its image when the scope ends, which also covers a test left early by a failed ASSERT.
struct LoadedPicture {
    Image image;
    ~LoadedPicture() { image_free(image); }
    // Pixels lie row by row, four bytes each with alpha last: in a picture 256 wide, pixel (2, 1)
    // starts at byte 1032 and its alpha is byte 1035. Coordinates are not checked.
    uint8_t alpha(int x, int y) const { return image.pixels[(y * image.width + x) * 4 + 3]; }
    // Points into the image itself, so it is valid only while this object lives.
    const uint8_t* rgb(int x, int y) const { return &image.pixels[(y * image.width + x) * 4]; }
};

// Loads with the game's loader; the picture must be square of `size` and in colour.
::testing::AssertionResult load_square(const std::string& path, int size, LoadedPicture& out, int mode = 0)
{
    if (!game_picture_load(path.c_str(), mode, out.image)) return ::testing::AssertionFailure() << path << " missing";
    if (out.image.is_grey) return ::testing::AssertionFailure() << path << " is grey";
    if (out.image.width != size || out.image.height != size)
        return ::testing::AssertionFailure() << path << " is " << out.image.width << "x" << out.image.height;
    return ::testing::AssertionSuccess();
}

TEST_F(DescriptionSet, MainDescriptionSetsEveryCountAndPrefix)
{
    EXPECT_EQ(g_enemy_type_count, 6);
    EXPECT_STREQ(g_enemy_file_prefix, "data/scripts/buibuis/buibui");
    EXPECT_EQ(g_boss_count, 3);
    EXPECT_STREQ(g_boss_file_prefix, "data/scripts/boss/boss");
    EXPECT_EQ(g_bonus_file_count, 3);
    EXPECT_EQ(g_background_set_count, 5);
    EXPECT_STREQ(g_background_prefix, "data/scripts/fonds/fond");
    EXPECT_EQ(g_border_count, 3);
    EXPECT_STREQ(g_brick_picture_prefix_2d, "data/gfx/briques/briques");
    EXPECT_STREQ(g_brick_picture_prefix_3d, "data/gfx/briques/briques");
    EXPECT_EQ(g_brick_theme_count_2d, 4);
    EXPECT_EQ(g_brick_theme_count_3d, 4);
    ASSERT_NE(g_level_folders[0], nullptr);
    EXPECT_STREQ(g_level_folders[0], "niveaux");
}

TEST_F(DescriptionSet, BrickTypesGiveTheirIntendedFootprintsWithAMargin)
{
    struct Case {
        int type, columns, rows;
    };
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 2, 1},  {6, 3, 1},
                          {7, 4, 1}, {8, 1, 2}, {9, 2, 2}, {10, 1, 1}, {11, 2, 1}, {12, 1, 1}, {13, 2, 1}};
    // The list of used types ends at the first negative entry; 14 matches types 0 to 13 in the
    // table above.
    int used = 0;
    while (g_brick_used[used] >= 0) ++used;
    EXPECT_EQ(used, 14);
    for (const Case& c : cases) {
        const BrickType& t = g_brick_types[c.type];
        const BrickFootprint f = brick_footprint(c.type);
        EXPECT_EQ(f.columns, c.columns) << c.type;
        EXPECT_EQ(f.rows, c.rows) << c.type;
        // Short side in pixels, and the truncated ratio clear of an integer.
        const float w = (t.u_right - t.u_left) * 255, h = (t.v_bottom - t.v_top) * 255;
        // The short side is divided by the cells it spans, giving the size of one cell, and the
        // ratio is the long side in such cells. A 2 by 2 brick of 36 x 40 pixels has cells of 18
        // and a ratio of 2.22, which truncates to 2.
        const float short_side = std::min(w, h), ratio = std::max(w, h) / (short_side / std::min(f.columns, f.rows));
        // A short side of 23 or 25 pixels passes but 24 does not, nor does anything between 23 and
        // 25.
        EXPECT_TRUE((short_side >= 9 && short_side <= 23) || (short_side >= 25 && short_side <= 40)) << c.type;
        // A ratio of 4.3 has 0.3 to spare above 4; one of 4.02 is refused, since a small rounding
        // error could take it below 4 and lose a column.
        EXPECT_GE(ratio - std::floor(ratio), 0.05f) << c.type;
    }
}

TEST_F(DescriptionSet, BrickThemePicturesAreAll256SquareWithCracksGrowingByFrame)
{
    for (int theme = 1; theme <= 4; ++theme) {
        // Starting at -1 lets frame 0 have no dark pixels at all; each later frame of the theme
        // must then have strictly more than the one before.
        long previous_dark = -1;
        for (int frame = 0; frame < 5; ++frame) {
            LoadedPicture p;
            ASSERT_TRUE(load_square("data/gfx/briques/briques" + std::to_string(theme) + "_" + std::to_string(frame) + ".png", 256, p));
            // Crack pixels are far darker than the body inside type 7's box.
            const BrickType& t = g_brick_types[7];
            long dark = 0;
            // Three pixels are left out along each side of the box. A pixel counts as dark when
            // its three channels add up to less than 120: 40 + 40 + 39 counts, 40 + 40 + 40 does
            // not.
            for (int y = int(t.v_top * 255) + 3; y < int(t.v_bottom * 255) - 3; ++y)
                for (int x = int(t.u_left * 255) + 3; x < int(t.u_right * 255) - 3; ++x)
                    dark += p.rgb(x, y)[0] + p.rgb(x, y)[1] + p.rgb(x, y)[2] < 120;
            EXPECT_GT(dark, previous_dark) << theme << "_" << frame;
            previous_dark = dark;
        }
    }
}

TEST_F(DescriptionSet, BackgroundSetsHoldSeamlessTilesOfTheirBaseColour)
{
    // Runs over sets 0 to 5, six in all, so the bound is not g_background_set_count, which is
    // expected to be 5.
    for (int set = 0; set <= 5; ++set) {
        background_set_read(set);
        EXPECT_GE(g_tile_count, 3) << set;
        EXPECT_LE(g_tile_count, 16) << set;
        const uint8_t* base = nullptr;
        // Tile 0 stays loaded for the whole set because base points into its pixels; the other
        // tiles are freed after their own turn.
        LoadedPicture first;
        for (int n = 0; n < g_tile_count; ++n) {
            ASSERT_NE(g_tile_names[n], nullptr) << set << "/" << n;
            LoadedPicture tile;
            ASSERT_TRUE(load_square(g_tile_names[n], 64, n == 0 ? first : tile));
            const LoadedPicture& p = n == 0 ? first : tile;
            if (!base) base = first.rgb(0, 0);
            // All four edges of each tile are held to the one base colour, not to each other. With
            // a base channel of 100 the edges lie between 98 and 102, so two tiles of the set
            // differ by at most 4 where they meet, in whatever order they are laid.
            for (int i = 0; i < 64; ++i)
                for (const uint8_t* edge : {p.rgb(i, 0), p.rgb(i, 63), p.rgb(0, i), p.rgb(63, i)})
                    for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(edge[k] - base[k]), 2) << g_tile_names[n];
        }
    }
}

TEST_F(DescriptionSet, SpriteSheetsDefineEveryBoxOverVisiblePixels)
{
    struct Sheet {
        const char* description;
        int boxes;
        int capacity;
    };
    for (const Sheet& sheet : {Sheet{"data/scripts/spriteraquette.txt", 14, 256}, Sheet{"data/scripts/ballesetmissiles.txt", 7, 64}}) {
        std::vector<SpriteQuad> sprites(sheet.capacity);
        char* picture = nullptr;
        // The schema gets the addresses of the sprite storage and of picture, and the read fills
        // them, so the vector must not be resized in between.
        const SpriteSheetSchema schema = sprite_sheet_schema(sprites.data(), sheet.capacity, &picture);
        script_file_read(schema.rows, sheet.description);
        ASSERT_NE(picture, nullptr) << sheet.description;
        LoadedPicture p;
        ASSERT_TRUE(load_square(picture, 256, p));
        EXPECT_TRUE(p.image.has_alpha) << picture;
        std::free(picture);
        for (int b = 0; b < sheet.capacity; ++b) {
            const SpriteQuad& s = sprites[b];
            // Slots past the expected count must still have texture 0, which catches a description
            // that defines more boxes than intended.
            if (b >= sheet.boxes) {
                EXPECT_EQ(s.texture_id, 0) << sheet.description << " box " << b;
                continue;
            }
            ASSERT_EQ(s.texture_id, 1) << sheet.description << " box " << b;
            ASSERT_GE(s.u_left, 0.0f);
            // The limit of 256 allows a right edge of 256/255, slightly above 1, for a box that
            // reaches the sheet's last column.
            ASSERT_LE(s.u_right * 255, 256.0f);
            ASSERT_GE(s.v_top, 0.0f);
            ASSERT_LE(s.v_bottom * 255, 256.0f);
            // Only the centre pixel is sampled: a box from 0 to 65 is tested at 32.
            const int cx = static_cast<int>((s.u_left + s.u_right) / 2 * 255);
            const int cy = static_cast<int>((s.v_top + s.v_bottom) / 2 * 255);
            EXPECT_GT(p.alpha(cx, cy), 0) << sheet.description << " box " << b;
        }
    }
}

// The paddle's drop shadows, made from the sheet as the level loader makes
// them: each fades out inside its box (nothing taken from a neighbour, no
// hard edge where the box ends), and the overlays drawn round the paddle
// throw only a faint shadow past the paddle's ends.
TEST_F(DescriptionSet, PaddleShadowsFadeInsideTheirBoxes)
{
    std::vector<SpriteQuad> sprites(256);
    char* picture = nullptr;
    const SpriteSheetSchema schema = sprite_sheet_schema(sprites.data(), 256, &picture);
    script_file_read(schema.rows, "data/scripts/spriteraquette.txt");
    ASSERT_NE(picture, nullptr);
    LoadedPicture p;
    ASSERT_TRUE(load_square(picture, 256, p, AlphaMode::MagentaKey));
    std::free(picture);
    const std::vector<uint8_t> shadow = shadow_map_make(p.image.pixels);
    auto alpha = [&](int x, int y) { return shadow[(static_cast<size_t>(y) * 256 + x) * 4 + 3]; };
    constexpr int BORDER_ALPHA = 4;   // the most a shadow keeps on its box's rim
    constexpr int OUTSIDE_ALPHA = 48;  // the most an overlay's shadow keeps past the paddle's ends
    const int wide[] = {5, 6, 7, 8};
    for (const int b : {0, 1, 2, 3, 5, 6, 7, 8, 13}) {
        const SpriteQuad& s = sprites[b];
        // Rounding keeps an edge stored as 31.9999 at 32, where truncation would move it to 31.
        // The right and bottom edges are exclusive.
        const int x0 = static_cast<int>(std::lround(s.u_left * 255)), x1 = static_cast<int>(std::lround(s.u_right * 255));
        const int y0 = static_cast<int>(std::lround(s.v_top * 255)), y1 = static_cast<int>(std::lround(s.v_bottom * 255));
        int rim = 0, outside = 0, inside = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1) rim = std::max(rim, int(alpha(x, y)));
                const float u = float(x - x0) / float(x1 - x0);
                // The outer fifth on each side counts as past the paddle's ends: in a box 100
                // pixels wide, columns 0 to 19 and 81 to 99.
                if (u < 0.2f || u > 0.8f) outside = std::max(outside, int(alpha(x, y)));
                inside = std::max(inside, int(alpha(x, y)));
            }
        // Without this an empty shadow would pass both upper limits.
        EXPECT_GT(inside, 0) << "box " << b;
        EXPECT_LE(rim, BORDER_ALPHA) << "box " << b;
        if (std::find(std::begin(wide), std::end(wide), b) != std::end(wide)) {
            EXPECT_LE(outside, OUTSIDE_ALPHA) << "box " << b;
        }
    }
}

TEST_F(DescriptionSet, EveryLevelPictureExistsAtItsSizeAndGlowPicturesHaveADarkRim)
{
    for (int border = 0; border < 3; ++border)
        for (const PlannedPicture& planned : level_picture_plan(border)) {
            if (planned.path.rfind("data/gfx/mult/", 0) == 0) continue;  // made with the fonts, not yet written
            LoadedPicture p;
            // A planned size of 0 sets none, so the path decides: 128 for a name with "halo" in
            // it, 64 for the rest.
            const int size = planned.size ? planned.size : (planned.path.find("halo") != std::string::npos ? 128 : 64);
            ASSERT_TRUE(load_square(planned.path, size, p));
            // The picture was loaded in mode 0, not its planned mode, so the rim is judged on
            // those colours. The channel sum must stay under 12: 3 + 4 + 4 passes, 4 + 4 + 4
            // fails.
            if (planned.mode != AlphaMode::LuminanceRamp) continue;
            for (int i = 0; i < size; ++i)
                for (const uint8_t* rim : {p.rgb(i, 0), p.rgb(0, i), p.rgb(i, size - 1), p.rgb(size - 1, i)})
                    ASSERT_LT(rim[0] + rim[1] + rim[2], 12) << planned.path;
        }
    LoadedPicture reflection;
    EXPECT_TRUE(load_square("data/gfx/divers/reflet.png", 64, reflection));
}

} // namespace
