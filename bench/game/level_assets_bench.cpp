// A whole level load on the offscreen renderer and its parts without the
// renderer's texture creation, the drop-shadow map, and the per-frame brick
// work on a full level. Fixtures are written by the benchmark itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "game/background_set.h"
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/game_picture.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_loader.h"
#include "game/shadow_map.h"
#include "game/sprite_sheets.h"
#include "tests/game/game_renderer_setup.h"
#include "tests/game/level_asset_fixture.h"

namespace {

// g_renderer on its offscreen window, opened once.
bool game_renderer_ready()
{
    static const bool ready = game_renderer_open();
    return ready;
}

// The complete set: 4 themes of 5 brick pictures of 256 x 256, 6 tiles,
// both sheets, all capsule pictures, the other pictures and the meshes.
LevelAssetOptions full_set()
{
    LevelAssetOptions o;
    o.picture_size = 64;
    o.theme_picture_size = 256;
    o.themes = 4;
    o.tiles = 6;
    return o;
}

void level_load_and_free(benchmark::State& state)
{
    if (!game_renderer_ready()) {
        state.SkipWithError("no device");
        return;
    }
    LevelFixtureFolder folder;
    game_state_reset_all();
    write_level_assets(folder, full_set());
    for (auto _ : state) {
        level_assets_load(LEVEL_FILE_NAME, LEVEL_FOLDER);
        level_assets_free();
    }
    brick_meshes_free();
}
BENCHMARK(level_load_and_free)->Unit(benchmark::kMillisecond);

// What the load does besides creating textures: description and level file
// reads, decoding every picture, both shadow maps and the tile map.
void level_load_without_textures(benchmark::State& state)
{
    LevelFixtureFolder folder;
    game_state_reset_all();
    const LevelAssetOptions options = full_set();
    write_level_assets(folder, options);
    std::vector<std::string> pictures = {"data/gfx/divers/reflet.png", "data/gfx/raquette.png", "data/gfx/balles.png"};
    for (const PlannedPicture& p : level_picture_plan(0))
        pictures.push_back(p.path);
    for (int t = 1; t <= options.themes; ++t)
        for (int f = 0; f < 5; ++f)
            pictures.push_back("data/gfx/briques3d/b" + std::to_string(t) + "_" + std::to_string(f) + ".png");
    for (int n = 0; n < options.tiles; ++n)
        pictures.push_back("data/gfx/fonds/s1_" + std::to_string(n) + ".png");
    const std::string level = std::string(LEVEL_FOLDER) + LEVEL_FILE_NAME;
    Image picture;
    for (auto _ : state) {
        main_description_read();
        brick_types_prepare();
        script_file_read(brick_types_schema(), BRICK_TYPES_PATH);
        brick_types_mark_used();
        background_set_read(1);
        tile_map_fill(g_tile_count);
        paddle_sheet_prepare();
        script_file_read(paddle_sheet_schema(), PADDLE_SHEET_PATH);
        ball_sheet_prepare();
        script_file_read(ball_sheet_schema(), BALL_SHEET_PATH);
        sprite_sheet_names_free();
        level_file_read(level.c_str(), g_level);
        level_file_read(level.c_str(), g_level_original);
        for (const std::string& path : pictures) {
            game_picture_load(path.c_str(), 0, picture);
            image_free(picture);
        }
        std::vector<uint8_t> sheet(256 * 256 * 4, 200);
        for (int k = 0; k < 2; ++k)
            benchmark::DoNotOptimize(shadow_map_make(sheet.data()).data());
    }
    background_set_clear();
    main_description_reset();
}
BENCHMARK(level_load_without_textures)->Unit(benchmark::kMillisecond);

void shadow_map(benchmark::State& state)
{
    std::vector<uint8_t> sheet(256 * 256 * 4);
    for (size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(shadow_map_make(sheet.data()).data());
}
BENCHMARK(shadow_map)->Unit(benchmark::kMillisecond);

// One frame of brick work on 4,800 one-cell bricks, all with instances.
void bricks_frame(benchmark::State& state)
{
    game_state_reset_all();
    g_brick_types[0] = BrickType{1, 1, 1, 1, 0.0f, 0.0f, 0.0625f, 0.0625f, BRICK_USE_LOADED};
    uint32_t serial = 1;
    for (int r = 0; r < GRID_ROWS; ++r)
        for (int c = 0; c < GRID_COLUMNS; ++c)
            grid_stamp_brick(g_level.cells, c, r, brick_id_make(0, serial++), 2);
    g_level_original = g_level;
    brick_instances_build();
    grid_overlay_allocate();
    g_camera_y = 2.0f;
    for (auto _ : state) {
        bricks_update(1.0f);
        brick_instances_stamp();
    }
    grid_overlay_free();
    brick_instances_free();
}
BENCHMARK(bricks_frame)->Unit(benchmark::kMicrosecond);

} // namespace
