// Loading a level for play, freeing it, the loading bar and the editor's
// background preview.
#include "game/level_loader.h"

#include "engine/core/helpers.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/texture_pixels.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/boss.h"
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/enemies.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_mesh.h"
#include "game/game_picture.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_texture_plan.h"
#include "game/level_validation.h"
#include "game/load_report.h"
#include "game/main_description.h"
#include "game/shadow_map.h"
#include "game/sparkles.h"
#include "game/sprite_sheets.h"
#include "media/text/bitmap_font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Turns a level number and a level file into the textures, meshes, sprites, enemies and brick
// instances of play, and releases them again. level_assets_load takes its speeds and picture
// choices from level_constants, loads the background, reads the level file into g_level and
// g_level_original, and builds the brick instances last, from the cells that remain. A bad level
// file does not stop the load: the faults are gathered and reported in one line. Results are kept
// in globals, and s_boss_loaded tells level_assets_free whether there is a boss to release. The
// loading bar and the editor preview can be called apart from that sequence.
VertexBufferContainer g_gem_mesh;
VertexBufferContainer g_bonus_mesh;
VertexBufferContainer g_malus_mesh;
Object3D* g_gem_object = nullptr;
Object3D* g_bonus_object = nullptr;
Object3D* g_malus_object = nullptr;

namespace {

constexpr int TILE_SIZE = 64;
constexpr int PADDLE_SHEET_TEXTURE = 6;
constexpr int PADDLE_SHADOW_TEXTURE = 250;
constexpr int BALL_SHEET_TEXTURE = 9;
constexpr int BALL_SHADOW_TEXTURE = 251;
constexpr int LOADING_BAR_TEXTURE = 1010;
constexpr int LOADING_TEXT = 62;
constexpr float START_PADDLE_Y = 3.9666667f;

// True from a successful boss_load until level_assets_free, which calls boss_free only while this
// is set.
bool s_boss_loaded = false;

// The remainder of a by m, moved into 0..m - 1; m must be above 0, which the callers ensure with
// std::max. In C++ the sign of % follows the dividend, so -1 % 4 is -1 and becomes 3 here.
int positive_mod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// Tint off, alpha 255: the picture settings most loads expect.
void plain_picture_settings()
{
    g_image_tint_enabled = 0;
    g_image_alpha = 255;
}

void load_plan_group(const std::vector<PlannedPicture>& plan, PlanGroup group)
{
    for (const PlannedPicture& p : plan) {
        if (p.group != group)
            continue;
        // The picture settings are globals, so they are set again before each picture instead of
        // relying on what ran before.
        plain_picture_settings();
        game_texture_load(g_renderer, p.id, p.path.c_str(), p.size, p.mode, p.flags);
    }
}

// A sheet and its drop shadow, both 256 x 256 (a sheet of another size is
// resampled first).
void load_sheet(const char* name, int mode, int id, int shadow_id)
{
    Renderer& r = g_renderer;
    // Both old textures go first, so a sheet that cannot be loaded leaves neither an outdated
    // sheet nor an outdated shadow behind.
    r.delete_texture(id);
    r.delete_texture(shadow_id);
    Image sheet;
    if (!name || !game_picture_load(name, mode, sheet))
        return;
    // shadow_map_make is given the pixels without a size, so they have to be 256 x 256 before it
    // is called.
    if (sheet.width != SHADOW_MAP_SIZE || sheet.height != SHADOW_MAP_SIZE) {
        uint8_t* square = texture_resample(sheet.pixels, sheet.width, sheet.height, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE,
                                           false);
        // The resampled pixels are a separate buffer: the first one is released here, then the
        // sheet takes over the new one, which the last image_free releases.
        image_free(sheet);
        if (!square)
            return;
        sheet.pixels = square;
        sheet.width = sheet.height = SHADOW_MAP_SIZE;
    }
    game_texture_upload(r, id, SHADOW_MAP_SIZE, sheet, 1);
    const std::vector<uint8_t> shadow = shadow_map_make(sheet.pixels);
    r.create_texture(shadow_id, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, shadow.data(), SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 1);
    image_free(sheet);
}

// The pointer is taken by reference so that the caller's global becomes null; a repeated call then
// deletes null, which does nothing.
void free_mesh(VertexBufferContainer& container, Object3D*& object)
{
    container.release();
    delete object;
    object = nullptr;
}

void load_mesh(const char* path, VertexBufferContainer& container, Object3D*& object)
{
    // Releasing first means that a mesh file that fails to load leaves a null object and a
    // released container, not the previous mesh.
    free_mesh(container, object);
    object = game_mesh_load(path, "the objects made of it are not drawn");
    if (!object)
        return;
    container.set_renderer(&g_renderer);
    container.fill_sphere_mapped(*object);
}

// A level that could not be read: no bricks, no enemies, no boss.
void empty_level()
{
    // The default members matter here: an empty cell has the id 0xFFFFFFFF, so filling the block
    // with zero bytes would give cells of type 0 instead of empty ones.
    g_level = LevelBlock{};
    g_level_original = LevelBlock{};
}

// Empty, or why the level's boss was not loaded.
std::string load_boss()
{
    s_boss_loaded = false;
    if (g_level.boss == 0)
        return std::string();
    const std::string boss = "names boss " + std::to_string(g_level.boss);
    // Each step that succeeds replaces the fault with the reason that would apply if the next one
    // failed, so the text left at the end names the step that stopped the load.
    std::string fault = boss + ", and the main description names no boss files";
    if (g_boss_file_prefix) {
        const std::string path = std::string(g_boss_file_prefix) + std::to_string(g_level.boss) + ".txt";
        fault = boss + ", whose file " + path + " does not exist";
        if (file_exists(path.c_str())) {
            s_boss_loaded = boss_load(path.c_str());
            fault = boss + ", whose file " + path + " gives no boss";
        }
    }
    if (s_boss_loaded)
        return std::string();
    // Both copies lose the boss number, so neither names a boss that is not loaded.
    g_level.boss = 0;
    g_level_original.boss = 0;
    return fault + ": the level is played without a boss";
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    // The separator goes in front of each part but the first: "a" and "b" give "a; b", and an
    // empty list gives an empty text.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

} // namespace

void background_tiles_load()
{
    // Clears the whole range of tile ids, not just g_tile_count of them, because the previous set
    // may have had more tiles than this one.
    for (int n = 0; n < TILE_NAME_LIMIT; ++n)
        g_renderer.delete_texture(TILE_TEXTURE_BASE + n);
    for (int n = 0; n < g_tile_count; ++n) {
        game_texture_load(g_renderer, TILE_TEXTURE_BASE + n, g_tile_names[n], TILE_SIZE, AlphaMode::Opaque, 0);
        // The names are used up here, so background_set_read has to supply new ones before the
        // next call.
        std::free(g_tile_names[n]);
        g_tile_names[n] = nullptr;
    }
}

LevelConstants level_constants(int level)
{
    const int sets = std::max(g_background_set_count, 2);
    const int borders = std::max(g_border_count, 1);
    LevelConstants c;
    // Level 1 gives a speed of 0.010035 and a maximum of 0.01506; the maximum grows faster than
    // the speed because it includes it.
    c.ball_speed = level * 0.000035f + 0.01f;
    c.ball_speed_max = level * 0.000025f + c.ball_speed + 0.005f;
    c.border = positive_mod(level - 1, borders);
    // The modulus leaves out one set and the + 1 skips set 0. With 5 sets, levels 1 to 4 take sets
    // 1 to 4 and level 5 takes set 1 again; level 0 gives -1, which wraps to 3, hence set 4.
    c.background_set = positive_mod(level - 1, sets - 1) + 1;
    c.theme = c.background_set % 4;
    return c;
}

bool level_assets_load(const char* name, const char* folder)
{
    Renderer& r = g_renderer;
    sparkles_init();
    enemy_queue_clear();

    g_pending_points = 0;
    g_break_damage = 1;
    g_level_first_frame = 1;
    g_ball_count = 0;
    g_hit_sound_counter = 0;
    g_paddle.x = 0.5f;
    g_paddle.y = START_PADDLE_Y;
    g_paddle.vx = 0.0f;

    brick_types_load_default();

    g_view2d.renderer = &r;
    g_view2d.set_virtual_size(1.0f, 1.0f);

    const int level = g_level_number;
    const LevelConstants constants = level_constants(level);
    g_drop_level = level;
    g_ball_speed = constants.ball_speed;
    g_ball_speed_max = constants.ball_speed_max;
    g_brick_theme = constants.theme;

    // Mipmaps are switched on for the background tiles alone and off again before the other
    // pictures are loaded.
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOn);
    background_set_read(constants.background_set);
    background_tiles_load();
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOff);

    tile_map_fill(g_tile_count);

    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
    // The reflection is loaded with a white tint and alpha 128. These are globals, so
    // plain_picture_settings has to follow or later pictures would be loaded with them too.
    g_image_tint_enabled = 1;
    g_image_tint_r = g_image_tint_g = g_image_tint_b = 255;
    g_image_alpha = 128;
    game_texture_load(g_renderer, REFLECTION_TEXTURE, "data/gfx/divers/reflet.png", TILE_SIZE, AlphaMode::LuminanceRamp, 1);
    plain_picture_settings();
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);

    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
    grid_overlay_allocate();
    std::memset(g_grid_overlay, 0, GRID_OVERLAY_SIZE * GRID_OVERLAY_SIZE * 4);
    r.delete_texture(GRID_OVERLAY_TEXTURE);
    r.create_texture(GRID_OVERLAY_TEXTURE, GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, g_grid_overlay, GRID_OVERLAY_SIZE,
                     GRID_OVERLAY_SIZE, 1);
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);

    // What is wrong with the level file, said in one line once it is placed.
    std::vector<std::string> faults;
    const std::string path = std::string(folder ? folder : "") + (name ? name : "");
    std::string level_fault;
    // The cells of types 64 and up that the reader left out, said with the
    // cells of types the data set does not define.
    BrickTypeCells unused;
    // Only the first read collects the fault and the dropped cells, so nothing is counted twice;
    // the second is skipped when the first fails.
    const bool whole = level_file_read(path.c_str(), g_level, &level_fault, &unused) &&
                       level_file_read(path.c_str(), g_level_original);
    // A failed read leaves its block as it was, so without this the previous level's bricks would
    // stay in play. It also covers a first read that succeeds and a second that fails.
    if (!whole) empty_level();
    // The line can be present although the read succeeded: a file of 39050 bytes is played from
    // its first 39048 and still reported. One of 40 bytes is reported with "the level is empty".
    if (const std::string line = level_file_fault_line(whole, level_fault, "the level is empty"); !line.empty())
        faults.push_back(line);
    unused += level_drop_unused_bricks(g_level);
    if (unused.cells > 0)
        faults.push_back(level_unused_bricks_words(unused) + ": left empty");
    // The untouched copy gets the same removal so that both grids agree; its count is ignored
    // because the same cells were counted above.
    level_drop_unused_bricks(g_level_original);
    grid_next_serial(g_level.cells);

    grid_overlay_from_cells(g_level.cells);

    paddle_sheet_prepare();
    script_file_read(paddle_sheet_schema(), PADDLE_SHEET_PATH);
    plain_picture_settings();
    load_sheet(g_paddle_sheet_picture, AlphaMode::MagentaKey, PADDLE_SHEET_TEXTURE, PADDLE_SHADOW_TEXTURE);
    sprite_sheet_assign_texture(g_paddle_sprites, PADDLE_SPRITE_COUNT, PADDLE_SHEET_TEXTURE);

    ball_sheet_prepare();
    script_file_read(ball_sheet_schema(), BALL_SHEET_PATH);
    load_sheet(g_ball_sheet_picture, AlphaMode::Opaque, BALL_SHEET_TEXTURE, BALL_SHADOW_TEXTURE);
    sprite_sheet_assign_texture(g_ball_sprites, BALL_SPRITE_COUNT, BALL_SHEET_TEXTURE);
    // Both sheets are loaded by now, so no load_sheet call still needs a picture name.
    sprite_sheet_names_free();

    // The plan is made once for this level's border and loaded in three groups, at different
    // points of the sequence.
    const std::vector<PlannedPicture> plan = level_picture_plan(constants.border);
    load_plan_group(plan, PlanGroup::Effects);

    load_mesh("data/3d/gems.3d", g_gem_mesh, g_gem_object);
    load_mesh("data/3d/bonus.3d", g_bonus_mesh, g_bonus_object);
    load_mesh("data/3d/malus.3d", g_malus_mesh, g_malus_object);

    load_plan_group(plan, PlanGroup::Capsules);

    // The count starts from zero before the level's spawns are placed, so enemies of an earlier
    // level do not carry over.
    g_enemy_count = 0;
    if (const int left_out = level_spawns_place(g_level); left_out > 0)
        faults.push_back(std::to_string(left_out) + (left_out == 1 ? " enemy spawn" : " enemy spawns") +
                         " of no enemy type of the " + std::to_string(g_enemy_type_count) +
                         " the game has, or with no place: left out");

    load_plan_group(plan, PlanGroup::Extras);

    if (const std::string fault = load_boss(); !fault.empty())
        faults.push_back(fault);
    if (!faults.empty())
        load_report(path.c_str(), joined(faults));

    // Built only now that unusable bricks are gone from g_level; freeing first drops the instances
    // of an earlier load.
    brick_instances_free();
    brick_instances_build();
    // Tells only whether the level file was read: a missing boss, dropped bricks or left-out
    // spawns are reported but still give true.
    return whole;
}

void level_assets_free()
{
    brick_instances_free();
    grid_overlay_free();
    // The ids come from a list kept elsewhere, so a texture added to the load must be in that list
    // as well to be deleted here.
    for (int id : level_texture_ids())
        g_renderer.delete_texture(id);
    free_mesh(g_bonus_mesh, g_bonus_object);
    free_mesh(g_gem_mesh, g_gem_object);
    free_mesh(g_malus_mesh, g_malus_object);
    if (s_boss_loaded)
        boss_free();
    s_boss_loaded = false;
    g_sparkle_mesh.release();
}

void loading_bar_draw(float fraction)
{
    Renderer& r = g_renderer;
    const int w = r.width;
    const int h = r.height;
    // Sizes follow the window: at 1024 x 768 the bar is 20 high and 341 wide, starting at x 341
    // and y 424.
    const int b = w * 20 / 1024;
    const int c = w / 3;
    const int d = h / 2 + 2 * b;
    r.clear();
    // When the frame cannot begin, nothing is drawn and neither end_frame nor present is called.
    if (!r.begin_frame())
        return;
    g_font_main.draw_text_centred(w / 2, h / 2, ui_text(LOADING_TEXT), w / 1024.0f, 1.0f, 1.0f, 1.0f);
    r.set_state(StateCategory::Blend, BlendCode::Off);
    r.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    r.bind_texture(LOADING_BAR_TEXTURE);
    r.draw_quad_2d(c, d, c, b, 0, 0, 1, 1, 0.9f, 0.9f, 0.9f);
    // The dark filling lies 2 pixels inside the light bar on each side, hence the 4 taken off: a
    // bar 341 wide has a filling 337 wide at fraction 1 and 166.5 at one half.
    r.draw_quad_2d(c + 2, d + 2, c * fraction - 4, b - 4, 0, 0, 1, 1, 0.1f, 0.1f, 0.1f);
    r.end_frame();
    r.present();
}

void editor_background_load(int level)
{
    // Reading the set comes first, since the tile loading and the tile map below both work from
    // its tile count.
    background_set_read(positive_mod(level, std::max(g_background_set_count, 2)));
    background_tiles_load();
    plain_picture_settings();
    // The same border rule as in level_constants: with 3 borders, level 4 shows border 0 and level
    // 0 shows border 2.
    const int border = positive_mod(level - 1, std::max(g_border_count, 1));
    const std::string path = "data/gfx/divers/bords_niveau" + std::to_string(border) + ".png";
    game_texture_load(g_renderer, BORDER_TEXTURE, path.c_str(), 256, AlphaMode::BlackKey, 1);
    tile_map_fill_plain(g_tile_count);
}
