// The description files the level loader reads: the main description, the
// background sets, the two sprite sheets, and the tile map they feed.
#include "game/background_set.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/sprite_sheets.h"
#include "tests/game/level_fixture_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the global state back to empty before and after each test, because the readers under test
// write their results to globals that outlive a test. The files go into the scratch folder under
// the same relative paths that the readers open.
class LevelDescriptions : public ::testing::Test {
protected:
    LevelFixtureFolder folder;

    void SetUp() override
    {
        game_state_reset_all();
        main_description_reset();
        background_set_clear();
    }
    void TearDown() override
    {
        main_description_reset();
        background_set_clear();
        sprite_sheet_names_free();
        game_rand_set_source(nullptr);
    }
};

// Shared by several tests. The 2D and 3D brick blocks use the same keys but have different
// prefixes and theme counts, 4 and 3, so a value stored for the wrong block shows.
const std::vector<std::string> MAIN_LINES = {
    "BUIBUI", "{", "NBRE=4", "FICHIER=\"data/scripts/buibui\"", "}",
    "BOSS", "{", "NBRE=3", "FICHIER=\"data/scripts/boss\"", "}",
    "BONUS", "{", "NB_LEVEL=5", "}",
    "FONDS", "{", "NBRE=5", "FICHIER=\"data/scripts/fond\"", "}",
    "BORDURES", "{", "NBRE=7", "}",
    "BRIQUES", "{", "FICHIERIMAGES=\"data/gfx/briques/theme\"", "NBRETHEMES=4", "NBREMAX=50", "}",
    "BRIQUES3D", "{", "FICHIERIMAGES=\"data/gfx/briques3d/theme\"", "NBRETHEMES=3", "NBREMAX=50", "}",
    "DOSSIERS", "{", "DOSSIER1=\"niveaux\"", "DOSSIER2=\"a\"", "DOSSIER3=\"b\"", "DOSSIER4=\"c\"",
    "DOSSIER5=\"d\"", "DOSSIER6=\"e\"", "}",
};

TEST_F(LevelDescriptions, MainDescriptionFillsEveryGlobal)
{
    folder.write_description(MAIN_DESCRIPTION_PATH, MAIN_LINES);
    main_description_read();
    EXPECT_EQ(g_enemy_type_count, 4);
    EXPECT_STREQ(g_enemy_file_prefix, "data/scripts/buibui");
    EXPECT_EQ(g_boss_count, 3);
    EXPECT_STREQ(g_boss_file_prefix, "data/scripts/boss");
    EXPECT_EQ(g_bonus_file_count, 5);
    EXPECT_EQ(g_background_set_count, 5);
    EXPECT_STREQ(g_background_prefix, "data/scripts/fond");
    EXPECT_EQ(g_border_count, 7);
    EXPECT_STREQ(g_brick_picture_prefix_2d, "data/gfx/briques/theme");
    EXPECT_EQ(g_brick_theme_count_2d, 4);
    EXPECT_STREQ(g_brick_picture_prefix_3d, "data/gfx/briques3d/theme");
    EXPECT_EQ(g_brick_theme_count_3d, 3);
    const char* folders[] = {"niveaux", "a", "b", "c", "d", "e"};
    // The list above has six names, so LEVEL_FOLDER_COUNT must not exceed six.
    for (int i = 0; i < LEVEL_FOLDER_COUNT; ++i)
        EXPECT_STREQ(g_level_folders[i], folders[i]);

    // A second read replaces the texts; a missing file keeps them.
    main_description_read();
    EXPECT_STREQ(g_level_folders[0], "niveaux");
    std::filesystem::remove(MAIN_DESCRIPTION_PATH);
    main_description_read();
    EXPECT_STREQ(g_boss_file_prefix, "data/scripts/boss");
}

TEST_F(LevelDescriptions, MainDescriptionCountsAreBroughtIntoRange)
{
    // One count written to the file, with the global that receives it and the value it should be
    // held to.
    struct Case {
        const char* block;
        const char* key;
        int value;
        int* global;
        int expected;
    };
    // Values beyond a limit end on it: 40 enemy types become 32 and 25 brick themes become 20. The
    // lower limits differ, with 0 for enemy types and themes, 1 for borders and bonus files, and 2
    // for background sets.
    const Case cases[] = {
        {"BUIBUI", "NBRE", 40, &g_enemy_type_count, 32},
        {"BUIBUI", "NBRE", -3, &g_enemy_type_count, 0},
        {"FONDS", "NBRE", 1, &g_background_set_count, 2},
        {"FONDS", "NBRE", -7, &g_background_set_count, 2},
        {"BORDURES", "NBRE", 0, &g_border_count, 1},
        {"BONUS", "NB_LEVEL", -1, &g_bonus_file_count, 1},
        {"BRIQUES", "NBRETHEMES", 25, &g_brick_theme_count_2d, 20},
        {"BRIQUES3D", "NBRETHEMES", -2, &g_brick_theme_count_3d, 0},
    };
    for (const Case& c : cases) {
        // The file is rewritten with a single block for each case, so the reader also has to cope
        // with all the other blocks being absent.
        folder.write_description(
            MAIN_DESCRIPTION_PATH, {c.block, "{", std::string(c.key) + "=" + std::to_string(c.value), "}"});
        main_description_read();
        EXPECT_EQ(*c.global, c.expected) << c.block << " " << c.key << " " << c.value;
    }
}

TEST_F(LevelDescriptions, BackgroundSetKeepsSixteenTilesAndForgetsTheLastSet)
{
    folder.write_description(MAIN_DESCRIPTION_PATH, MAIN_LINES);
    main_description_read();
    // The declared count of 60 is cut to 16, which makes slot 15 the last. Texture 20 lies past it
    // and is dropped, and the slots with no block stay null.
    folder.write_description(
        "data/scripts/fond1.txt", {"FOND", "{", "NBRE=60", "TEXTURE:0", "{", "FICHIER=\"data/gfx/fonds/a.png\"", "}",
                                   "TEXTURE:15", "{", "FICHIER=\"data/gfx/fonds/p.png\"", "}", "TEXTURE:20", "{",
                                   "FICHIER=\"data/gfx/fonds/u.png\"", "}", "}"});
    background_set_read(1);
    EXPECT_EQ(g_tile_count, 16);
    EXPECT_STREQ(g_tile_names[0], "data/gfx/fonds/a.png");
    EXPECT_STREQ(g_tile_names[15], "data/gfx/fonds/p.png");
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(g_tile_names[i], nullptr);

    // Set 2 has no file: nothing of set 1 is left to be used again.
    background_set_read(2);
    EXPECT_EQ(g_tile_count, 0);
    for (char* name : g_tile_names)
        EXPECT_EQ(name, nullptr);
}

TEST_F(LevelDescriptions, BackgroundSetWithoutAPrefixIsEmpty)
{
    // A leftover count shows that the call clears it; no main description has been read since the
    // reset, so there is no prefix to build a file name from.
    g_tile_count = 3;
    background_set_read(1);
    EXPECT_EQ(g_tile_count, 0);
}

TEST_F(LevelDescriptions, PaddleSheetRectanglesArePixelsOfA256Sheet)
{
    folder.write_description(
        PADDLE_SHEET_PATH, {"DEFSPRITE", "{", "TEXTURE=\"data/gfx/raquette.png\"", "BOX:3", "{",
                            "DEF=(0,1),(32,33)", "COLOR=(1,0.5,0.25,1)", "}", "BOX:300", "{", "DEF=(0,0),(5,5)", "}",
                            "}"});
    g_schema_rect_origin_x = 0;
    g_schema_rect_origin_y = 1;
    g_schema_rect_divisor = 255.0f;
    paddle_sheet_prepare();
    script_file_read(paddle_sheet_schema(), PADDLE_SHEET_PATH);
    EXPECT_STREQ(g_paddle_sheet_picture, "data/gfx/raquette.png");
    const SpriteQuad& s = g_paddle_sprites[3];
    EXPECT_FLOAT_EQ(s.u_left, 0.0f);
    // The rectangle (0,1),(32,33) gives a top of 1/255 and a bottom of 32/255: the top keeps its
    // written 1, while the bottom is one less than its written 33.
    EXPECT_FLOAT_EQ(s.v_top, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.u_right, 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.v_bottom, 32.0f / 255.0f);
    EXPECT_FLOAT_EQ(s.g, 0.5f);
    EXPECT_EQ(s.texture_id, 1);
    // Only sprites that the file defined get the texture. Sprite 3 carries a 1 after the read and
    // changes to 6, while sprite 4, which has no box, keeps 0.
    sprite_sheet_assign_texture(g_paddle_sprites, PADDLE_SPRITE_COUNT, 6);
    EXPECT_EQ(g_paddle_sprites[3].texture_id, 6);
    EXPECT_EQ(g_paddle_sprites[4].texture_id, 0);
}

TEST_F(LevelDescriptions, BallSheetStartsWhiteOverTheWholeTexture)
{
    // Filled with values unlike the defaults, so the checks prove that preparing the sheet
    // overwrites an old sprite: black becomes white, the small rectangle the whole texture, and id
    // 9 becomes 0.
    g_ball_sprites[5] = SpriteQuad{0, 0, 0, 0, 0.5f, 0.5f, 0.6f, 0.6f, 9};
    ball_sheet_prepare();
    const SpriteQuad& s = g_ball_sprites[5];
    EXPECT_EQ(s.r, 1.0f);
    EXPECT_EQ(s.a, 1.0f);
    EXPECT_EQ(s.u_left, 0.0f);
    EXPECT_EQ(s.v_bottom, 1.0f);
    EXPECT_EQ(s.texture_id, 0);
}

TEST_F(LevelDescriptions, LevelConstantsFollowTheLevelNumber)
{
    g_background_set_count = 5;
    g_border_count = 3;
    const LevelConstants one = level_constants(1);
    EXPECT_EQ(one.background_set, 1);
    EXPECT_EQ(one.theme, 1);
    EXPECT_EQ(one.border, 0);
    // With five sets, level 5 is already back at set 1 and theme 1, while the border has moved on
    // from 0 to 1.
    const LevelConstants five = level_constants(5);
    EXPECT_EQ(five.background_set, 1);
    EXPECT_EQ(five.theme, 1);
    EXPECT_EQ(five.border, 1);
    const LevelConstants hundred = level_constants(100);
    EXPECT_NEAR(hundred.ball_speed, 0.0135f, 1e-6f);
    EXPECT_NEAR(hundred.ball_speed_max, 0.021f, 1e-6f);

    g_background_set_count = 1;  // taken as 2
    g_border_count = 0;          // taken as 1
    EXPECT_EQ(level_constants(4).background_set, 1);
    EXPECT_EQ(level_constants(4).border, 0);
    // Level numbers below 1 only have to give values that can still be used as indices, so lower
    // bounds are checked and not exact results.
    for (int level : {0, -3}) {
        g_background_set_count = 5;
        g_border_count = 3;
        const LevelConstants c = level_constants(level);
        EXPECT_GE(c.border, 0) << level;
        EXPECT_GE(c.background_set, 1) << level;
        EXPECT_GE(c.theme, 0) << level;
    }
}

TEST_F(LevelDescriptions, TileMapAvoidsEqualNeighboursWithThreeTilesOrMore)
{
    // Three is the smallest count for which the rule about neighbours is tested, and 16 is the
    // most tiles a set keeps.
    for (int count : {3, 4, 16}) {
        game_rand_seed(11);
        tile_map_fill(count);
        for (int c = 0; c < TILE_MAP_COLUMNS; ++c)
            for (int j = 0; j < TILE_MAP_ROWS; ++j) {
                // The map is stored column by column, so the cell above is one entry back and the
                // cell to the left is TILE_MAP_ROWS entries back. Ids start at 10: with three
                // tiles they are 10, 11 and 12.
                const int id = g_tile_map[c * TILE_MAP_ROWS + j];
                ASSERT_GE(id, 10);
                ASSERT_LT(id, 10 + count);
                // The first two columns and rows are checked for range only; the neighbour rule is
                // tested from index 2 on in both directions.
                if (c >= 2 && j >= 2) {
                    ASSERT_NE(id, g_tile_map[(c - 1) * TILE_MAP_ROWS + j]) << count << " " << c << "," << j;
                    ASSERT_NE(id, g_tile_map[c * TILE_MAP_ROWS + j - 1]) << count << " " << c << "," << j;
                }
            }
    }
}

TEST_F(LevelDescriptions, TileMapWithFewTilesEndsAndWithNoneDrawsNothing)
{
    // The result is the number of random draws. One per cell means that no draw is repeated to
    // avoid an equal neighbour, which with a single tile could not succeed and would go on without
    // end.
    for (int count : {1, 2}) {
        EXPECT_EQ(tile_map_fill(count), TILE_MAP_COLUMNS * TILE_MAP_ROWS) << count;
    }
    // Saved to show that filling with no tiles takes nothing from the random sequence, which would
    // shift every later draw. The cells then all hold 10, the first tile id.
    const uint32_t state = game_rand_state();
    EXPECT_EQ(tile_map_fill(0), 0);
    EXPECT_EQ(game_rand_state(), state);
    for (int id : g_tile_map)
        ASSERT_EQ(id, 10);
}

TEST_F(LevelDescriptions, SameSeedGivesTheSameTileMapAndDraws)
{
    game_rand_seed(7);
    const long draws = tile_map_fill(5);
    // Copied because the next fill overwrites the same global map.
    const std::vector<int> first(std::begin(g_tile_map), std::end(g_tile_map));
    game_rand_seed(7);
    // The number of draws has to match as well as the map, since it decides where the random
    // sequence stands for whatever draws next.
    EXPECT_EQ(tile_map_fill(5), draws);
    EXPECT_EQ(std::vector<int>(std::begin(g_tile_map), std::end(g_tile_map)), first);
    game_rand_seed(8);
    tile_map_fill(5);
    EXPECT_NE(std::vector<int>(std::begin(g_tile_map), std::end(g_tile_map)), first);
}

} // namespace
