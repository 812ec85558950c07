// The play screen's drawing.
#include "game/play_draw.h"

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
#include "game/render_state_names.h"
#include "game/thunder.h"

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

// The bricks' drop shadows, as the overlay picture holds them.
void draw_shadow_overlay(Renderer& r)
{
    const SpriteQuad overlay{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 120.0f / 255.0f, 245.0f / 255.0f,
                             GRID_OVERLAY_TEXTURE};
    r.set_state(StateCategory::Blend, BlendCode::Alpha);
    g_view2d.draw_sprite(overlay, 0.0f, 0.0f, 1.0f, 245.0f / 60.0f);
    r.set_state(StateCategory::Blend, BlendCode::Off);
}

} // namespace

void play_draw_background()
{
    blink_counter_advance();
    g_grid_dirty = {0, 0, 122, 240};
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
    draw_shadow_overlay(r);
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
