// Live enemies: creation from spawn records and at a point, the queue of
// killed enemies, removal with the balls they hold, and the FLIP threshold.
#include "game/enemies.h"
#include "game/enemy_types.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/main_description.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how enemies enter and leave the packed list g_enemies. The fixture sets up type 0 as a
// sprite, type 1 as a 3D model and type 2 as counted but not bound, so a test can pick a usable or
// a refused type by number. Enemies come from a level's spawn records or from a given point, and
// the queue holds record indices until enemy_spawn_due turns one into an enemy. Removal fills the
// gap with the last enemy, so balls that refer to enemies by index must follow.
class LiveEnemies : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        g_level = LevelBlock{};
        g_enemy_count = 0;
        enemy_queue_clear();
        g_enemy_type_count = 3;
        for (int t = 0; t < ENEMY_TYPE_CAPACITY; ++t)
            g_enemy_bound[t] = false;
        g_enemy_bound[0] = g_enemy_bound[1] = true;
        g_enemy_model_frames[0] = -1;  // sprite type
        g_enemy_model_frames[1] = 4;   // 3D type
        g_enemy_life[0] = 7;
        g_enemy_life[1] = 9;
        game_rand_seed(5);
    }
    void TearDown() override
    {
        g_enemy_type_count = 0;
        g_enemy_count = 0;
        for (bool& bound : g_enemy_bound)
            bound = false;
    }
};

TEST_F(LiveEnemies, SpawnRecordGivesAFreshEnemyWithEveryOtherFieldZero)
{
    g_level.spawns[2] = EnemySpawn{0.3f, 0.4f, 3.0f, 4.0f, 0};
    // Leave rubbish in the slot: every field the creator does not set is cleared.
    std::memset(&g_enemies[0], 0x5A, sizeof(Enemy));
    enemy_spawn_from_level(2);
    ASSERT_EQ(g_enemy_count, 1);
    const Enemy& e = g_enemies[0];
    EXPECT_FLOAT_EQ(e.x, 0.3f);
    EXPECT_FLOAT_EQ(e.y, 0.4f);
    // The direction (3, 4) has length 5, so it is scaled to (0.6, 0.8) and multiplied by 0.001.
    // The length of the record's vector does not affect the speed.
    EXPECT_NEAR(e.vx, 0.0006f, 1e-9);
    EXPECT_NEAR(e.vy, 0.0008f, 1e-9);
    EXPECT_EQ(e.zoom, 1.0f);
    EXPECT_EQ(e.Tir, 1);
    EXPECT_EQ(e.frame, 0);
    EXPECT_EQ(e.next_frame, 1);
    EXPECT_EQ(e.pointsdevie, 7);
    EXPECT_EQ(e.spawn_index, 2);
    EXPECT_EQ(e.anim_speed, 0.02f);
    EXPECT_GE(e.phase, 0.0f);
    EXPECT_LE(e.phase, 0.99f);

    Enemy expected;
    // memset also clears any padding, which memcmp compares below. Only the fields the creator
    // sets are then filled in, so a byte of the 0x5A pattern left anywhere in the slot fails the
    // test.
    std::memset(&expected, 0, sizeof expected);
    expected.x = e.x, expected.y = e.y, expected.vx = e.vx, expected.vy = e.vy;
    expected.zoom = 1.0f, expected.Tir = 1, expected.next_frame = 1, expected.pointsdevie = 7;
    expected.spawn_index = 2, expected.anim_speed = e.anim_speed, expected.phase = e.phase;
    EXPECT_EQ(std::memcmp(&e, &expected, sizeof(Enemy)), 0);
}

TEST_F(LiveEnemies, ThreeDimensionalTypeAnimatesFasterAndPhaseIsOneDrawMod100)
{
    game_rand_seed(77);
    const int roll = game_rand_mod(100);
    // Seeding again rewinds the generator, so the spawn must get the same roll. A draw made before
    // the one for the phase would give a different value.
    game_rand_seed(77);
    enemy_spawn_at(0.5f, 0.6f, 1);
    ASSERT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].anim_speed, 0.1f);
    EXPECT_FLOAT_EQ(g_enemies[0].phase, roll * 0.01f);
    // An enemy made at a point has no spawn record, which -1 marks.
    EXPECT_EQ(g_enemies[0].spawn_index, -1);
    EXPECT_EQ(g_enemies[0].vx, 0.0f);
    EXPECT_EQ(g_enemies[0].pointsdevie, 9);
}

TEST_F(LiveEnemies, ZeroDirectionStartsAtRest)
{
    // A direction of length zero cannot be normalised; dividing by it would give NaN, so the
    // velocity has to stay 0.
    g_level.spawns[0] = EnemySpawn{0.3f, 0.4f, 0.0f, 0.0f, 0};
    enemy_spawn_from_level(0);
    ASSERT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].vx, 0.0f);
    EXPECT_EQ(g_enemies[0].vy, 0.0f);
}

TEST_F(LiveEnemies, FullListUnusableTypesAndBadIndicesAreRefused)
{
    for (int i = 0; i < ENEMY_CAPACITY; ++i)
        enemy_spawn_at(0.5f, 0.5f, 0);
    EXPECT_EQ(g_enemy_count, ENEMY_CAPACITY);
    enemy_spawn_at(0.5f, 0.5f, 0);
    EXPECT_EQ(g_enemy_count, ENEMY_CAPACITY);

    // Emptied first, so that the refusals below come from the type or the index and not from a
    // full list.
    g_enemy_count = 0;
    for (int type : {2, 3, -1, 40})  // 2 not bound, 3 past the count
        enemy_spawn_at(0.5f, 0.5f, type);
    g_level.spawns[0].type = 2;
    enemy_spawn_from_level(0);
    enemy_spawn_from_level(-1);
    // The capacity itself is the first index past the end of the records.
    enemy_spawn_from_level(LEVEL_SPAWN_CAPACITY);
    EXPECT_EQ(g_enemy_count, 0);
}

TEST_F(LiveEnemies, SpawnDueDropsRecordsAtOrBelowTheLine)
{
    g_level.spawns[0] = EnemySpawn{0.5f, 2.0f, 0, 1, 0};  // below the line
    g_level.spawns[1] = EnemySpawn{0.5f, 1.5f, 0, 1, 0};  // on the line
    g_level.spawns[2] = EnemySpawn{0.5f, 1.0f, 0, 1, 0};  // ahead
    enemy_queue_push(0);
    enemy_queue_push(1);
    enemy_queue_push(2);
    enemy_queue_push(1);
    // y grows downwards, so 2.0 is below the line at 1.5. One call discards records 0 and 1,
    // spawns record 2 and returns its index, leaving the last entry queued. The next call discards
    // that one too and returns -2, as it does for an empty queue.
    EXPECT_EQ(enemy_spawn_due(1.5f), 2);
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 2);
    EXPECT_EQ(g_enemy_queue_count, 1);
    EXPECT_EQ(enemy_spawn_due(1.5f), -2);
    EXPECT_EQ(g_enemy_queue_count, 0);
    EXPECT_EQ(enemy_spawn_due(1.5f), -2);

    enemy_queue_push(-1);
    enemy_queue_push(2);
    // The queued -1 equals what enemy_queue_pop returns for an empty queue, so it ends the search:
    // it is taken out, but record 2 behind it stays for a later call.
    EXPECT_EQ(enemy_spawn_due(1.5f), -2);
    EXPECT_EQ(g_enemy_queue_count, 1);
}

TEST_F(LiveEnemies, QueueKeepsOrderAndRefusesThe257thPush)
{
    for (int i = 0; i < ENEMY_QUEUE_CAPACITY + 1; ++i)
        enemy_queue_push(i);
    EXPECT_EQ(g_enemy_queue_count, ENEMY_QUEUE_CAPACITY);
    EXPECT_EQ(enemy_queue_pop(), 0);
    EXPECT_EQ(enemy_queue_pop(), 1);
    // The pushes were 0 to 256 and the last was refused, so 255 is the final entry. After two pops
    // it sits at count - 1, which shows that the entries are kept from index 0 upwards.
    EXPECT_EQ(g_enemy_queue[g_enemy_queue_count - 1], ENEMY_QUEUE_CAPACITY - 1);
    enemy_queue_clear();
    EXPECT_EQ(enemy_queue_pop(), -1);
}

TEST_F(LiveEnemies, RemovingMovesTheLastEnemyAndItsBallAndReleasesTheHeldBall)
{
    for (int i = 0; i < 5; ++i) {
        enemy_spawn_at(0.1f * i, 0.5f, 0);
        // The status serves as a tag that shows which enemy ends up in which slot.
        g_enemies[i].status = 100 + i;
    }
    g_ball_count = 3;
    g_balls[0] = Ball{};
    g_balls[0].bomb_timer = 500, g_balls[0].holder = 3;
    g_balls[1] = Ball{};
    g_balls[1].bomb_timer = 500, g_balls[1].holder = 4;
    g_balls[2] = Ball{};
    g_balls[2].bomb_timer = 0, g_balls[2].holder = -1;

    EXPECT_EQ(ball_find_held(3), 0);
    // Slot 3 is refilled from slot 4, hence status 104. Ball 0, held by the removed enemy, is let
    // go, and ball 1 has its holder changed from 4 to 3 with its timer kept. The result is 0 when
    // an enemy moved into the slot, 1 when the last slot was removed and -1 for an index that is
    // not live.
    EXPECT_EQ(enemy_remove(3), 0);
    EXPECT_EQ(g_enemy_count, 4);
    EXPECT_EQ(g_enemies[3].status, 104);
    EXPECT_EQ(g_balls[0].bomb_timer, 0);
    EXPECT_EQ(g_balls[0].holder, -1);
    EXPECT_EQ(g_balls[1].holder, 3);
    EXPECT_EQ(g_balls[1].bomb_timer, 500);

    g_balls[2].bomb_timer = 500, g_balls[2].holder = 9;  // names no live enemy
    EXPECT_EQ(enemy_remove(3), 1);  // the last slot: nothing moves
    // Removal also frees a ball whose holder is past the live enemies; otherwise it would stay
    // held by nobody, or pass to an enemy created in that slot later.
    EXPECT_EQ(g_balls[2].holder, -1);
    EXPECT_EQ(g_balls[2].bomb_timer, 0);
    EXPECT_EQ(g_enemy_count, 3);
    EXPECT_EQ(enemy_remove(7), -1);
    EXPECT_EQ(g_enemy_count, 3);
}

TEST(EnemyFlip, ThresholdTable)
{
    const struct {
        // Only 1 and 2 have thresholds of their own; other values, negative ones included, give
        // 0.5.
        int flip;
        float threshold;
    } rows[] = {{1, 0.75f}, {2, 0.25f}, {0, 0.5f}, {5, 0.5f}, {-1, 0.5f}};
    for (const auto& row : rows)
        EXPECT_EQ(enemy_flip_threshold(row.flip), row.threshold) << row.flip;
}

}  // namespace
