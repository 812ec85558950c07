/*
 * Defines the shared globals of play and returns them to their start-up values. The scalars come
 * from one list in the header, expanded here for the definitions and again in the reset, so an
 * entry added there gets both. Arrays and paddles stand outside that list and need a definition
 * and a reset line of their own. The reset also goes through state held by other modules, such as
 * the level grids, the view and the random source.
 */
#include "game/game_state.h"

#include <algorithm>

#include "engine/view_2d.h"
#include "game/brick_instances.h"
#include "game/brick_types.h"
#include "game/bricks.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "game/paddle_outline.h"
#include "game/play_state.h"
#include "game/sparkles.h"

#define GAME_STATE_DEFINE(type, name, start) type name = start;
GAME_STATE_SCALARS(GAME_STATE_DEFINE)
#undef GAME_STATE_DEFINE

namespace {

constexpr Paddle START_PADDLE = {0.5f, 3.9f, 0.0f, 0.0f, 0, 0.0f, 1.0f, 1.0f, 0.5f};
constexpr float START_VIEW_TILT = 25.0f;

}  // namespace

Ball g_balls[BALL_CAPACITY] = {};
Missile g_missiles[MISSILE_CAPACITY] = {};
BonusCapsule g_capsules[CAPSULE_CAPACITY] = {};
BrickBreak g_brick_breaks[BRICK_BREAK_CAPACITY] = {};

Paddle g_paddle = START_PADDLE;
Paddle g_helper_paddle = START_PADDLE;
Paddle g_wall = START_PADDLE;

int32_t g_gems[GEM_COUNT] = {};
int g_level_banner_timers[2] = {};
float g_gem_spin[3] = {};
uint8_t g_brick_drawn[BRICK_SERIAL_SLOTS] = {};

void game_state_reset_all()
{
#define GAME_STATE_RESET(type, name, start) name = start;
    GAME_STATE_SCALARS(GAME_STATE_RESET)
#undef GAME_STATE_RESET

    std::fill(std::begin(g_balls), std::end(g_balls), Ball{});
    // The live counts, such as g_missile_count, went to 0 with the scalars above, so records and
    // counts are emptied together.
    std::fill(std::begin(g_missiles), std::end(g_missiles), Missile{});
    std::fill(std::begin(g_capsules), std::end(g_capsules), BonusCapsule{});
    std::fill(std::begin(g_brick_breaks), std::end(g_brick_breaks), BrickBreak{});
    g_paddle = START_PADDLE;
    g_helper_paddle = START_PADDLE;
    g_wall = START_PADDLE;
    std::fill(std::begin(g_gems), std::end(g_gems), 0);
    std::fill(std::begin(g_level_banner_timers), std::end(g_level_banner_timers), 0);
    std::fill(std::begin(g_gem_spin), std::end(g_gem_spin), 0.0f);
    std::fill(std::begin(g_brick_drawn), std::end(g_brick_drawn), uint8_t{0});

    g_level = LevelBlock{};
    g_level_original = LevelBlock{};
    g_next_serial = 1;
    g_editor_place_held = 0;
    g_file_count = 0;
    brick_instance_table_release();
    g_brick_candidates.clear();
    g_brick_theme = 0;
    std::fill(std::begin(g_sparkles), std::end(g_sparkles), Vec3{});
    grid_dirty_reset();
    paddle_hit_reset();
    play_state_reset();

    g_view2d.perspective = 0;
    g_view2d.tilt = START_VIEW_TILT;
    g_level_number = 1;
    g_setting_3d_off = 0;

    game_rand_set_source(nullptr);
    game_rand_seed(GAME_RAND_START_SEED);
}
