/*
 * Changes the game's globals, calls the reset once and compares them with their start values. The
 * scalars are changed through the macro list that names them; arrays, structs, the view and the
 * random state are changed by hand. The fixture also resets around the case, so changed values
 * reach no other test.
 */
#include "game/game_state.h"

#include <gtest/gtest.h>

#include "engine/view_2d.h"
#include "game/brick_types.h"
#include "game/game_rand.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"

namespace {

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override { game_state_reset_all(); }
    void TearDown() override { game_state_reset_all(); }
};

TEST_F(GameStateTest, ResetPutsEveryGlobalBackToItsStartValue)
{
// Expands once for each listed scalar. Adding 3 moves it off its start value, so a reset that
// skipped it would show.
#define GAME_STATE_SPOIL(type, name, start) name = static_cast<type>(start + 3);
    GAME_STATE_SCALARS(GAME_STATE_SPOIL)
#undef GAME_STATE_SPOIL
    g_balls[3].x = 2.0f;
    g_missiles[0].hits_left = 4;
    g_paddle.x = 0.1f;
    g_wall.target_width = 10.0f;
    g_gems[4] = 1;
    g_gem_spin[2] = 1.0f;
    g_level_banner_timers[1] = 9;
    g_brick_drawn[100] = 1;
    g_level.cells[5].id = 7;
    g_level_original.spawn_count = 3;
    g_next_serial = 40;
    // The test keeps no pointer of its own to this object; once the reset has nulled the slot,
    // nothing here can reach it.
    g_brick_instances[9] = new BrickInstance{};
    g_grid_dirty = {1, 2, 3, 4};
    g_view2d.tilt = 10.0f;
    g_view2d.perspective = 1;
    game_rand_seed(99);

    game_state_reset_all();

    // The expected values are written out, not taken from the macro list, so a changed start value
    // fails here.
    EXPECT_EQ(g_frame_rate, 60);
    EXPECT_EQ(g_extra_life_score, 100000);
    EXPECT_FLOAT_EQ(g_ball_substeps, 10.0f);
    EXPECT_EQ(g_capsule_chance_base, 10);
    EXPECT_EQ(g_malus_chance, 8);
    EXPECT_EQ(g_shot_damage, 10);
    EXPECT_EQ(g_energy_bonus, 10);
    EXPECT_EQ(g_spawn_check_seconds, 20);
    EXPECT_FLOAT_EQ(g_aim_pulse, 16.0f);
    EXPECT_FLOAT_EQ(g_aim_pulse_dir, 1.0f);
    EXPECT_FLOAT_EQ(g_view2d.tilt, 25.0f);
    EXPECT_EQ(g_view2d.perspective, 0);
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_ball_count, 0);
    EXPECT_EQ(g_missile_count, 0);
    EXPECT_EQ(g_capsule_count, 0);
    EXPECT_EQ(g_brick_break_count, 0);
    EXPECT_FLOAT_EQ(g_balls[3].x, 0.0f);
    EXPECT_EQ(g_missiles[0].hits_left, 0);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.5f);
    EXPECT_FLOAT_EQ(g_wall.target_width, 1.0f);
    EXPECT_EQ(g_gems[4], 0);
    EXPECT_FLOAT_EQ(g_gem_spin[2], 0.0f);
    EXPECT_EQ(g_level_banner_timers[1], 0);
    EXPECT_EQ(g_brick_drawn[100], 0);
    EXPECT_EQ(g_level.cells[5].id, BRICK_CELL_EMPTY);
    EXPECT_EQ(g_level_original.spawn_count, 0u);
    EXPECT_EQ(g_next_serial, 1u);
    EXPECT_EQ(g_brick_instances[9], nullptr);
    // The clean rectangle is inverted, left edge 256 and right edge 0, so it covers no column.
    EXPECT_EQ(g_grid_dirty.x0, 256);
    EXPECT_EQ(g_grid_dirty.x1, 0);
    EXPECT_EQ(game_rand_state(), GAME_RAND_START_SEED);
}

}  // namespace
