// A whole level loaded and freed on the offscreen device, the empty level of
// an unreadable file, the spawn checks and the loading bar.
#include "game/background_set.h"
#include "game/bricks.h"
#include "game/game_rand.h"
#include "game/grid_overlay.h"
#include "game/enemies.h"
#include "game/enemy_types.h"
#include "game/level_loader.h"
#include "game/level_validation.h"
#include "game/sparkles.h"
#include "game/sprite_sheets.h"
#include "platform/win32/win_files.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/game_test_support.h"
#include "tests/game/level_asset_fixture.h"
#include "tests/platform/win32/odd_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>

namespace {

class LevelLoader : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        GameDeviceFixture::SetUp();
        game_state_reset_all();
        main_description_reset();
    }
    void TearDown() override
    {
        level_assets_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }

    // Texture ids the fixture set gives: the plan, the sheets and their
    // shadows, the reflection, the overlay, three tiles and one brick theme.
    static std::vector<int> expected_ids()
    {
        std::vector<int> ids = {6, 250, 9, 251, 8, 7, 10, 11, 12, 300, 301, 302, 303, 304};
        for (const PlannedPicture& p : level_picture_plan(0))
            if (p.path != MISSING_PICTURE)
                ids.push_back(p.id);
        return ids;
    }
};

TEST_F(LevelLoader, LoadMakesEveryTextureGridInstanceAndSheetAndFreeRemovesThem)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    ASSERT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));

    for (int id : expected_ids())
        EXPECT_TRUE(g_renderer.texture_exists(id)) << id;
    EXPECT_FALSE(g_renderer.texture_exists(64));  // its picture is missing
    EXPECT_EQ(g_tile_count, 3);
    for (char* name : g_tile_names)
        EXPECT_EQ(name, nullptr);

    // Grids: the 2 x 2 brick fills four cells in both copies; serials by
    // top-left cells in row-major order (row 95 first).
    EXPECT_EQ(brick_id_serial(cell_at(g_level, 20, 95).id), 1u);
    for (int c = 10; c < 12; ++c)
        for (int r = 99; r < 101; ++r) {
            EXPECT_EQ(brick_id_type(cell_at(g_level, c, r).id), 2u);
            EXPECT_EQ(cell_at(g_level_original, c, r).id, cell_at(g_level, 10, 99).id);
        }
    EXPECT_EQ(g_level.spawn_count, 3u);
    EXPECT_EQ(g_level.boss, 0u);  // boss 3 has no file
    EXPECT_EQ(g_level_original.boss, 0u);
    EXPECT_EQ(g_next_serial, 7u);
    EXPECT_EQ(g_level_first_frame, 1);
    EXPECT_FLOAT_EQ(g_paddle.y, 3.9666667f);

    // Instances for the breakable bricks (serial 6 at row 101 is unbreakable
    // but still has hits above 0).
    for (uint32_t serial = 1; serial <= 6; ++serial)
        EXPECT_NE(g_brick_instances[serial], nullptr) << serial;
    EXPECT_EQ(g_brick_instances[2]->row, 99);

    // Overlay marks of every brick cell.
    ASSERT_NE(g_grid_overlay, nullptr);
    const int px = 2 + 3 * 11, py = 2 + 2 * 100;
    EXPECT_EQ(g_grid_overlay[4 * (py * GRID_OVERLAY_SIZE + px) + 3], 175);
    EXPECT_EQ(g_grid_overlay[4 * ((2 + 2 * 50) * GRID_OVERLAY_SIZE + 2 + 3 * 11) + 3], 0);

    EXPECT_EQ(g_paddle_sprites[0].texture_id, 6);
    EXPECT_EQ(g_paddle_sprites[1].texture_id, 0);
    EXPECT_EQ(g_ball_sprites[0].texture_id, 9);
    EXPECT_EQ(g_paddle_sheet_picture, nullptr);
    ASSERT_NE(g_gem_object, nullptr);
    EXPECT_NE(g_gem_mesh.vertex_buffer, nullptr);
    EXPECT_EQ(g_sparkle_mesh.vertex_capacity, 5);

    level_assets_free();
    for (int id : level_texture_ids())
        EXPECT_FALSE(g_renderer.texture_exists(id)) << id;
    for (VertexBufferContainer* c : {&g_gem_mesh, &g_bonus_mesh, &g_malus_mesh, &g_sparkle_mesh}) {
        EXPECT_EQ(c->vertex_buffer, nullptr);
        EXPECT_FALSE(g_container_list.contains(c));
    }
    EXPECT_EQ(g_gem_object, nullptr);
    EXPECT_EQ(g_grid_overlay, nullptr);
    for (BrickInstance* b : g_brick_instances)
        ASSERT_EQ(b, nullptr);
}

TEST_F(LevelLoader, LoadingTwiceAndFreeingTwiceLeavesNothingBehind)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    EXPECT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));
    EXPECT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));
    level_assets_free();
    level_assets_free();
    for (int id : level_texture_ids())
        EXPECT_FALSE(g_renderer.texture_exists(id)) << id;
}

TEST_F(LevelLoader, ShortLevelFileLoadsAnEmptyLevel)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    ASSERT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));
    const std::vector<uint8_t> bytes = fixture_level().bytes();
    folder.write("data/niveaux/short.niv", std::string(bytes.begin(), bytes.begin() + 20000));
    EXPECT_FALSE(level_assets_load("short.niv", LEVEL_FOLDER));
    for (const LevelBlock* block : {&g_level, &g_level_original}) {
        for (const BrickCell& cell : block->cells)
            ASSERT_EQ(cell.id, BRICK_CELL_EMPTY);
        EXPECT_EQ(block->spawn_count, 0u);
        EXPECT_EQ(block->boss, 0u);
    }
    for (BrickInstance* b : g_brick_instances)
        ASSERT_EQ(b, nullptr);
    EXPECT_FALSE(level_assets_load("missing.niv", LEVEL_FOLDER));
}

TEST_F(LevelLoader, CellsOfTypesNotInUseAreDropped)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    LevelWriter w = fixture_level();
    w.brick(35, 10, 9, 1);   // type 9 has no DEF
    w.cell(36, 10, 0xFF000005u, 1, 0);  // type 255
    const std::vector<uint8_t> bytes = w.bytes();
    folder.write("data/niveaux/odd.niv", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(level_assets_load("odd.niv", LEVEL_FOLDER));
    EXPECT_EQ(cell_at(g_level, 35, 10).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level_original, 35, 10).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level, 36, 10).id, BRICK_CELL_EMPTY);
    EXPECT_NE(cell_at(g_level, 0, 100).id, BRICK_CELL_EMPTY);
}

// A level file of the wrong size, or no file at all, is said with what is
// played instead: the first 39,048 bytes of a longer file, else an empty level
// (with no cell to say anything of). A cell of a type past 63 in the bytes
// read is said on the same line.
TEST_F(LevelLoader, DamagedLevelFilesAreSaidWithWhatIsPlayed)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    LevelWriter w = fixture_level();
    w.cell(37, 10, 0x46000001u, 1, 0);  // type 70
    const std::vector<uint8_t> bytes = w.bytes();
    folder.write("data/niveaux/short.niv", std::string(bytes.begin(), bytes.begin() + 20000));
    folder.write("data/niveaux/longer.niv", std::string(bytes.begin(), bytes.end()) + std::string(100, '\x11'));
    ASSERT_TRUE(make_socket("data/niveaux/socket.niv"));
    const struct {
        const char* file;
        bool played;
        const char* said;
    } cases[] = {
        {"short.niv", false, "holds 20000 bytes where a level file holds 39048: the level is empty"},
        {"socket.niv", false, "a socket, not a file: the level is empty"},
        {"longer.niv", true,
         "holds 39148 bytes where a level file holds 39048: only its first 39048 bytes are read; 1 cell of brick "
         "type 70 that data/scripts/BRIQUES.TXT does not define: left empty"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(level_assets_load(c.file, LEVEL_FOLDER), c.played) << c.file;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(win_getcwd() + "/data/niveaux/" + c.file + ": " + c.said), std::string::npos)
            << c.file << "\n" << errors;
        EXPECT_EQ(errors.find("brick type") != std::string::npos, c.played) << c.file << "\n" << errors;
        for (const LevelBlock* block : {&g_level, &g_level_original})
            EXPECT_EQ(cell_at(*block, 0, 100).id != BRICK_CELL_EMPTY, c.played) << c.file;
    }
}

// Unknown brick and enemy types and a boss without a file: the level plays
// without them, and its file is said once, in one line, with all three;
// the brick types with their cells, those the reader leaves out (64 and up)
// with those the data set does not define.
TEST_F(LevelLoader, WhatALevelNamesInVainIsSaidOnce)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    LevelWriter w = fixture_level();
    w.brick(35, 10, 9, 1);   // type 9 has no DEF
    w.cell(36, 10, 0xFF000005u, 1, 0);  // type 255
    w.cell(37, 10, 0x46000001u, 1, 0);  // type 70
    w.cell(38, 10, 0x46000002u, 1, 0);
    w.spawn(0.5f, 3.0f, 0.0f, 1.0f, 40);
    w.boss(99);
    const std::vector<uint8_t> bytes = w.bytes();
    folder.write("data/niveaux/vain.niv", std::string(bytes.begin(), bytes.end()));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(level_assets_load("vain.niv", LEVEL_FOLDER));
    ASSERT_TRUE(level_assets_load("vain.niv", LEVEL_FOLDER));
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string line = win_getcwd() + "/data/niveaux/vain.niv: ";
    const size_t at = errors.find(line);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(at, errors.rfind(line)) << errors;
    const std::string said = errors.substr(at, errors.find('\n', at) - at);
    for (const char* part : {"4 cells of brick types 9, 70 and 255 that data/scripts/BRIQUES.TXT does not define: "
                             "left empty",
                             "1 enemy spawn of no enemy type of the 2 the game has, or with no place: left out",
                             "names boss 99, whose file data/scripts/boss99.txt does not exist: the level is played "
                             "without a boss"})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
    EXPECT_EQ(g_level.boss, 0u);
}

TEST_F(LevelLoader, UsableTypesMakeLiveEnemiesInSpawnOrderAndEmptyTheQueue)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    g_enemy_bound[0] = true;  // type 1 stays unusable
    g_enemy_count = 5;
    enemy_queue_push(2);
    ASSERT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));
    g_enemy_bound[0] = false;
    ASSERT_EQ(g_enemy_count, 2);
    EXPECT_EQ(g_enemies[0].spawn_index, 0);
    EXPECT_EQ(g_enemies[1].spawn_index, 2);
    EXPECT_FLOAT_EQ(g_enemies[1].y, 3.2f);
    EXPECT_FLOAT_EQ(g_enemies[1].vy, -0.001f);
    EXPECT_EQ(g_enemy_queue_count, 0);
    g_enemy_count = 0;
}

// Cells of types not in use, counted and said whatever the block holds:
// from type 0 (a data set may leave it out) to types past 63, which no
// reader let through.
TEST(LevelUnusedBricks, CountedAndSaidFromTypeZeroToTypesPast63)
{
    BrickType saved[BRICK_TYPE_COUNT];
    std::copy(std::begin(g_brick_types), std::end(g_brick_types), saved);
    for (BrickType& type : g_brick_types)
        type.texture_id = BRICK_USE_NONE;
    g_brick_types[2].texture_id = BRICK_USE_LOADED;
    auto level = std::make_unique<LevelBlock>();
    const uint32_t types[] = {0, 1, 2, 64, 64};
    for (int i = 0; i < 5; ++i)
        level->cells[i] = {brick_id_make(types[i], 1), 1, 0};
    EXPECT_EQ(level_unused_bricks_words(level_unused_bricks(*level)),
              "4 cells of brick types 0-1 and 64 that data/scripts/BRIQUES.TXT does not define");
    EXPECT_EQ(level_drop_unused_bricks(*level).cells, 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(level->cells[i].id == BRICK_CELL_EMPTY, types[i] != 2) << i;
    EXPECT_EQ(level_unused_bricks(*level).cells, 0);
    std::copy(std::begin(saved), std::end(saved), g_brick_types);
}

// "cell" or "cells" goes by the cells, "type" or "types" by the types:
// several cells of one type, one cell, and runs up to the last type, 255.
TEST(LevelUnusedBricks, CellsAndTypesAreCountedApart)
{
    const struct {
        std::initializer_list<uint32_t> cells;  // the type of each
        const char* said;
    } cases[] = {
        {{7, 7, 7}, "3 cells of brick type 7"},
        {{255}, "1 cell of brick type 255"},
        {{0}, "1 cell of brick type 0"},
        {{254, 255, 255}, "3 cells of brick types 254-255"},
        {{3, 255}, "2 cells of brick types 3 and 255"},
    };
    for (const auto& c : cases) {
        BrickTypeCells unused;
        for (const uint32_t type : c.cells) unused.add(type);
        EXPECT_EQ(level_unused_bricks_words(unused),
                  std::string(c.said) + " that data/scripts/BRIQUES.TXT does not define");
    }
}

TEST(LevelSpawns, OnlyLoadedTypesAndFiniteNumbersPlaceAnEnemy)
{
    main_description_reset();
    g_enemy_type_count = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        EnemySpawn spawn;
        bool valid;
    };
    const Case cases[] = {
        {{0.5f, 3.0f, 0.0f, 1.0f, 0}, true},   {{0.5f, 3.0f, 0.0f, 1.0f, 1}, true},
        {{0.5f, 3.0f, 0.0f, 1.0f, 2}, false},  {{0.5f, 3.0f, 0.0f, 1.0f, -1}, false},
        {{nan, 3.0f, 0.0f, 1.0f, 0}, false},   {{0.5f, inf, 0.0f, 1.0f, 0}, false},
        {{0.5f, 3.0f, nan, 1.0f, 0}, false},   {{0.5f, 3.0f, 0.0f, -inf, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level_spawn_valid(c.spawn), c.valid) << c.spawn.x << " " << c.spawn.type;
    main_description_reset();
}

TEST_F(LevelLoader, ReplaySameSeedGivesTheSameLevelAndAnotherSeedAnotherTileMap)
{
    LevelFixtureFolder folder;
    LevelAssetOptions options;
    options.tiles = 5;
    write_level_assets(folder, options);
    struct Snapshot {
        std::vector<float> sparkles;
        std::vector<int> tiles;
        std::vector<uint32_t> ids;
        std::vector<int> instance_rows;
        uint32_t state;
    };
    auto load = [&](uint32_t seed) {
        game_rand_seed(seed);
        EXPECT_TRUE(level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER));
        Snapshot s;
        for (const Vec3& v : g_sparkles)
            s.sparkles.insert(s.sparkles.end(), {v.x, v.y, v.z});
        s.tiles.assign(std::begin(g_tile_map), std::end(g_tile_map));
        for (const BrickCell& c : g_level.cells)
            s.ids.push_back(c.id);
        for (const BrickInstance* b : g_brick_instances)
            s.instance_rows.push_back(b ? b->row : -1);
        s.state = game_rand_state();
        level_assets_free();
        return s;
    };
    const Snapshot a = load(7);
    const Snapshot b = load(7);
    EXPECT_EQ(a.sparkles, b.sparkles);
    EXPECT_EQ(a.tiles, b.tiles);
    EXPECT_EQ(a.ids, b.ids);
    EXPECT_EQ(a.instance_rows, b.instance_rows);
    EXPECT_EQ(a.state, b.state);
    const Snapshot c = load(8);
    EXPECT_NE(a.tiles, c.tiles);
}

} // namespace

namespace {

uint32_t back_buffer_pixel(int x, int y)
{
    D3DLOCKED_RECT locked = {};
    if (FAILED(g_renderer.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEF;
    uint32_t value;
    memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
    g_renderer.back_surface->UnlockRect();
    return value & 0xFFFFFF;
}

TEST_F(LevelLoader, LoadingBarFillsItsInsideUpToTheFraction)
{
    // 640 x 480: the bar stands at (213, 264), 213 x 12; its inside from
    // (215, 266), 8 high, is dark grey up to 215 + 213 x 0.5 - 4.
    loading_bar_draw(0.5f);
    const uint32_t dark = back_buffer_pixel(250, 270);
    const uint32_t light = back_buffer_pixel(330, 270);
    const uint32_t rim = back_buffer_pixel(250, 265);
    EXPECT_NEAR(static_cast<int>(dark & 0xFF), 26, 3);
    EXPECT_NEAR(static_cast<int>(light & 0xFF), 230, 3);
    EXPECT_NEAR(static_cast<int>(rim & 0xFF), 230, 3);
    EXPECT_EQ(back_buffer_pixel(250, 300), 0u);
}

} // namespace
