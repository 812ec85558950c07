// The play screen's drawing.
#include "game/play_draw.h"

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/boss.h"
#include "game/boss_draw.h"
#include "game/brick_instances.h"
#include "game/bricks_draw.h"
#include "game/enemies.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "game/particles.h"
#include "game/play_hud.h"
#include "game/play_draw_bricks.h"
#include "game/play_draw_objects.h"
#include "game/thunder.h"

#include <algorithm>
#include <map>
#include <vector>

int g_blink_counter = 0;

void blink_counter_advance()
{
    if (++g_blink_counter > 100)
        g_blink_counter = 0;
}

namespace {

constexpr float TILE_WIDTH = 0.0625f;
constexpr float TILE_HEIGHT = 1.0f / 12.0f;

// The divisors of the fades and timers below are never 0.
void guard_divisors()
{
    for (int* divisor : {&g_break_damage, &g_blast_start, &g_death_start, &g_multiplier_start, &g_boss_energy_start})
        if (*divisor == 0)
            *divisor = 1;
}

// The part of the overlay picture the field shows, in its pixels, and the
// field height it spans.
constexpr float OVERLAY_PIXELS = GRID_OVERLAY_SIZE;
constexpr float OVERLAY_RIGHT = 120.0f / 255.0f * OVERLAY_PIXELS;
constexpr float OVERLAY_BOTTOM = 245.0f / 255.0f * OVERLAY_PIXELS;
constexpr float OVERLAY_HEIGHT = 245.0f / 60.0f;
// Play hands the overlay's first rows to the texture each frame.
constexpr GridDirty OVERLAY_UPLOAD = {0, 0, 122, 240};
// The two left pixel columns always hold the wall's shadow; filtering reaches
// half a pixel past each pixel, so the rows sampled reach one past the bottom.
constexpr float WALL_SHADOW_RIGHT = 2.5f;
constexpr int OVERLAY_ROWS_SAMPLED = static_cast<int>(OVERLAY_BOTTOM) + 2;
constexpr int OVERLAY_ROW_RUNS = 64;

// The overlay between pixel edges s0..s1 and t0..t1 (0 and the right and
// bottom ends give the whole overlay's own edges exactly).
void draw_overlay_part(float s0, float s1, float t0, float t1)
{
    const SpriteQuad part{1.0f, 1.0f, 1.0f, 1.0f, s0 / OVERLAY_PIXELS, t0 / OVERLAY_PIXELS,
                          s1 / OVERLAY_PIXELS, t1 / OVERLAY_PIXELS, GRID_OVERLAY_TEXTURE};
    const float x = s0 / OVERLAY_RIGHT, y = t0 / OVERLAY_BOTTOM * OVERLAY_HEIGHT;
    const float right = s1 >= OVERLAY_RIGHT ? 1.0f : s1 / OVERLAY_RIGHT;
    const float bottom = t1 >= OVERLAY_BOTTOM ? OVERLAY_HEIGHT : t1 / OVERLAY_BOTTOM * OVERLAY_HEIGHT;
    g_view2d.draw_sprite(part, x, y, right - x, bottom - y);
}

} // namespace

// The bricks' drop shadows, as texture 7 holds them. Where the picture is
// transparent the blend leaves the field as it is, so only the wall's shadow
// and the runs of rows holding marks in what the texture shows (with the half
// pixel the filtering reaches either side) are drawn. Runs never meet, so no
// row is drawn twice.
void play_draw_shadow_overlay()
{
    Renderer& r = g_renderer;
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    draw_overlay_part(0.0f, WALL_SHADOW_RIGHT, 0.0f, OVERLAY_BOTTOM);
    GridRowRun runs[OVERLAY_ROW_RUNS];
    const int count = grid_overlay_shown_rows(OVERLAY_ROWS_SAMPLED, runs, OVERLAY_ROW_RUNS);
    for (int i = 0; i < count; ++i) {
        const float top = std::max(0.0f, static_cast<float>(runs[i].first) - 0.5f);
        const float bottom = static_cast<float>(runs[i].last) + 1.5f;
        if (top < OVERLAY_BOTTOM) draw_overlay_part(WALL_SHADOW_RIGHT, OVERLAY_RIGHT, top, bottom);
    }
    r.set_state(StateCategory::Blend, BlendCode::Off);
}

void play_draw_background()
{
    blink_counter_advance();
    g_grid_dirty = OVERLAY_UPLOAD;
    brick_instances_stamp();
    grid_overlay_flush();
    g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
    // The tiles never overlap, so they are drawn picture by picture: one draw each.
    std::map<int, std::vector<SpritePlace>> tiles_by_picture;
    for (int b = 0; b < BACKGROUND_ROWS_DRAWN; ++b) {
        if (!background_row_visible(b))
            continue;
        for (int j = 0; j < TILE_MAP_COLUMNS; ++j)
            tiles_by_picture[g_tile_map[j * TILE_MAP_ROWS + b]].push_back(
                {j * TILE_WIDTH, b * TILE_HEIGHT, TILE_WIDTH, TILE_HEIGHT});
    }
    for (const auto& [picture, places] : tiles_by_picture) {
        const SpriteQuad tile{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, picture};
        g_view2d.draw_sprites(tile, places.data(), static_cast<int>(places.size()));
    }
}

void play_draw_field()
{
    Renderer& r = g_renderer;
    blink_counter_advance();
    guard_divisors();
    r.set_state(StateCategory::Blend, BlendCode::Off);
    play_draw_shadow_overlay();
    enemy_draw_shadows();
    play_draw_paddle_shadows();
    play_draw_ball_shadows();
    play_draw_border();
    if (g_setting_3d_off)
        play_draw_bricks_flat();
    else
        bricks_draw_3d(g_shine_phase);
    play_draw_paddle_and_wall();
    play_draw_balls();
    enemy_draw_all();
    play_draw_boss_beam();
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    particles_draw();
    r.set_state(StateCategory::Blend, BlendCode::Off);
    if (g_level.boss != 0) {
        boss_draw();
    }
    r.set_state(StateCategory::Blend, BlendCode::Additive);
    particle_halos_draw();
    r.set_state(StateCategory::Blend, BlendCode::Off);
    play_draw_fire_halos();
    play_draw_brick_flashes();
    play_draw_capsules();
    play_draw_missiles();
    play_draw_aim_line();
    play_draw_gigablitz_beam();
    thunder_draw_all();
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    play_draw_rings();
    play_draw_multiplier_banner();
    play_hud_draw();
}
