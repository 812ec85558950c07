// Enemies in play: shots, paddle contact, the spawn check and animation.
#include "engine/core/frame_timer.h"
#include "game/creature_scripts.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/enemy_types.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/main_description.h"
#include "game/particles.h"
#include "game/thunder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Runs enemy_phase, the per-frame step for firing, paddle contact and animation, and
// enemy_spawn_check, which brings queued enemies back. Enemies are placed directly and the type
// tables are filled by hand, so no type file is needed. Type 0 is a sprite type and type 1 a 3D
// type of three frames, which animate by different rules. Results are read from the particles, the
// energy, the queue and the enemy records. A test that is not about shots sets the fire chance to
// 0, since firing adds particles.
class EnemyPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        g_level = LevelBlock{};
        g_enemy_count = 0;
        enemy_queue_clear();
        g_enemy_type_count = 2;
        g_enemy_bound[0] = g_enemy_bound[1] = false;  // no script runs
        // A count of -1 marks a sprite type, which has no model frames.
        g_enemy_model_frames[0] = -1;
        g_enemy_model_frames[1] = 3;
        g_enemy_anim_frames[1] = 3;
        // At 1000 an enemy that may fire does so each frame, and at 0 it does not fire.
        g_enemy_fire_chance[0] = g_enemy_fire_chance[1] = 1000;
        g_frame_factor = 1.0f;
        g_paddle.x = 0.5f, g_paddle.y = 3.5f, g_paddle.width = 1.0f, g_paddle.target_width = 1.0f;
        g_setting_collision = 1;
        g_camera_y = 1.0f;
        game_rand_seed(3);
    }
    void TearDown() override
    {
        g_enemy_type_count = 0;
        g_enemy_count = 0;
        // Put back to 0, as it would otherwise stay on for tests that run later in the same
        // process.
        g_setting_collision = 0;
    }
    // A live enemy placed directly, type 0 unless given.
    Enemy& place(float x, float y, int type = 0)
    {
        Enemy& e = g_enemies[g_enemy_count++];
        std::memset(&e, 0, sizeof e);
        e.x = x, e.y = y, e.type = type, e.zoom = 1.0f, e.Tir = 1, e.next_frame = 1, e.spawn_index = -1;
        e.anim_speed = 0.02f;
        return e;
    }
};

TEST_F(EnemyPlay, ShotsAboveTheViewFollowTirAndSkipZeroDirections)
{
    // A negative Tir fires that many shots from the enemy's own list even above the view, so -3
    // gives 3. The number stops at 8, also for INT_MIN, which has no positive counterpart in an
    // int. Tir 1 does not fire from up there.
    struct Row {
        int tir;
        int fire_chance;
        int shots;
        int active;
    } rows[] = {{1, 1000, 0, 0}, {-3, 1000, 3, 1}, {0, 1000, 0, 0}, {-20, 1000, 8, 1}, {INT_MIN, 1000, 8, 1},
                {-3, 0, 0, 0}};
    for (const Row& row : rows) {
        g_enemy_count = 0;
        g_particle_count = 0;
        g_enemy_fire_chance[0] = row.fire_chance;
        Enemy& e = place(0.5f, 0.5f);  // above the view top at 0.9
        e.Tir = row.tir;
        // A value enemy_phase would not set itself, so finding 0 or 1 afterwards proves that it
        // was written.
        e.tir_active = 7;
        for (Tir& shot : e.tir)
            shot = Tir{0.0f, 1.0f, 1.0f, 0.0f};
        enemy_phase();
        EXPECT_EQ(g_particle_count, row.shots) << row.tir;
        if (row.tir != 0 && row.tir != 1) {
            EXPECT_EQ(g_enemies[0].tir_active, row.active) << row.tir;
        }
    }
    // Zero and non-finite directions are skipped.
    g_enemy_fire_chance[0] = 1000;
    g_enemy_count = 0;
    g_particle_count = 0;
    Enemy& e = place(0.5f, 0.5f);
    e.Tir = -3;
    // The zero direction cannot be scaled to a speed, and the NaN would spread into the particle.
    // Only the middle entry is usable.
    e.tir[0] = Tir{0.0f, 0.0f, 1.0f, 0.0f};
    e.tir[1] = Tir{1.0f, 0.0f, 1.0f, 0.0f};
    e.tir[2] = Tir{1.0f, 0.0f, NAN, 0.0f};
    enemy_phase();
    EXPECT_EQ(g_particle_count, 1);
    // The one good shot is in particle slot 0, so the skipped entry before it used no slot.
    EXPECT_FLOAT_EQ(g_particles[0].vx, 0.005f);
}

TEST_F(EnemyPlay, VisibleTir1FiresOneAimedShotEveryFrameAtTir1000)
{
    // Inside the view and straight above the paddle, so the aimed shot goes straight down with its
    // whole speed of 0.005 in vy.
    Enemy& e = place(0.5f, 2.5f);
    for (int frame = 0; frame < 3; ++frame)
        enemy_phase();
    EXPECT_EQ(g_particle_count, 3);
    EXPECT_EQ(e.tir_active, 1);
    EXPECT_NEAR(g_particles[0].vy, 0.005f, 1e-6);
    // tir_active follows the current frame and does not stay set after the last shot.
    g_enemy_fire_chance[0] = 0;
    enemy_phase();
    EXPECT_EQ(e.tir_active, 0);
}

TEST_F(EnemyPlay, TwoEnemiesTouchingThePaddleAreBothRemovedAndQueued)
{
    g_energy = 100.0f;
    g_score = 0;
    g_pending_points = 0;
    g_enemy_fire_chance[0] = 0;
    place(0.5f, 3.5f).spawn_index = 4;
    // Stands between the two that touch the paddle, so the scan has to go on correctly after slot
    // 0 is removed.
    place(0.1f, 1.0f).spawn_index = 5;
    place(0.51f, 3.5f).spawn_index = 6;
    enemy_phase();
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 5);
    // Each contact costs 45 energy: 100 - 2 * 45 leaves 10.
    EXPECT_EQ(g_energy, 10.0f);
    EXPECT_EQ(g_pending_points, 0);
    ASSERT_EQ(g_enemy_queue_count, 2);
    EXPECT_EQ(g_enemy_queue[0], 4);
    EXPECT_EQ(g_enemy_queue[1], 6);
    // A third contact would take 10 to -35, but energy stops at 0.
    place(0.5f, 3.5f);
    enemy_phase();
    EXPECT_EQ(g_energy, 0.0f);
}

TEST_F(EnemyPlay, SpawnCheckRunsOncePer20SecondTicks)
{
    g_enemy_bound[0] = true;
    g_level.spawns[3] = EnemySpawn{0.5f, 1.0f, 0.0f, 1.0f, 0};
    // The queue holds an index into g_level.spawns, which gives the place and type of the enemy to
    // bring back.
    enemy_queue_push(3);
    g_spawn_check_seconds = 20;
    // Twenty ticks bring the counter to 0, but the call that gets it there does not spawn yet.
    for (int tick = 0; tick < 20; ++tick) {
        g_second_tick = 1;
        enemy_spawn_check();
    }
    EXPECT_EQ(g_enemy_count, 0);
    EXPECT_EQ(g_spawn_check_seconds, 0);
    // The spawn needs no new tick: the next call finds the counter at 0, adds the enemy with its
    // effects and sets the counter back to 20.
    g_second_tick = 0;
    enemy_spawn_check();
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_particle_count, 20);
    EXPECT_EQ(g_thunderbolt_count, 1);
    EXPECT_EQ(g_spawn_check_seconds, 20);

    // An empty queue adds nothing.
    g_spawn_check_seconds = 0;
    // The earlier spawn took the only entry, so this check is due but has nothing to place.
    enemy_spawn_check();
    EXPECT_EQ(g_particle_count, 20);
    EXPECT_EQ(g_thunderbolt_count, 1);
}

TEST_F(EnemyPlay, AnimationPingPongsSpritesAndWraps3DFrames)
{
    g_enemy_fire_chance[0] = g_enemy_fire_chance[1] = 0;
    Enemy& sprite = place(0.5f, 1.0f, 0);
    // 0.99 + 0.02 passes 1, so the phase is held at 1 and the speed changes sign. On the way back
    // 0.01 - 0.02 is held at 0 and the sign changes again.
    sprite.phase = 0.99f;
    enemy_phase();
    EXPECT_EQ(sprite.phase, 1.0f);
    EXPECT_LT(sprite.anim_speed, 0.0f);
    sprite.phase = 0.01f;
    enemy_phase();
    EXPECT_EQ(sprite.phase, 0.0f);
    EXPECT_GT(sprite.anim_speed, 0.0f);

    Enemy& model = place(0.2f, 1.0f, 1);
    model.anim_speed = 0.6f;
    model.Tir = 0;
    // 0.5 + 0.6 passes 1, so the model moves on to next_frame and the phase restarts at 0, without
    // keeping the 0.1 left over.
    model.frame = 2, model.next_frame = 0, model.phase = 0.5f;
    enemy_phase();
    EXPECT_EQ(model.frame, 0);
    EXPECT_EQ(model.next_frame, 1);
    EXPECT_EQ(model.phase, 0.0f);
    // next_frame is 1 here, yet frame 0 is expected: with Tir 1 the frame advances from its own
    // value, and 2 + 1 wraps to 0 at three frames.
    model.Tir = 1, model.frame = 2, model.phase = 0.5f;
    enemy_phase();
    EXPECT_EQ(model.frame, 0);
    EXPECT_EQ(model.phase, 0.0f);

    // A single-frame type stays on frame 0.
    g_enemy_anim_frames[1] = 1;
    model.Tir = 0, model.phase = 0.9f;
    enemy_phase();
    EXPECT_EQ(model.frame, 0);
    EXPECT_EQ(model.next_frame, 0);
}

}  // namespace
