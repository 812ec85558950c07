// What hurts enemies: balls (and bombs they carry off), missiles, the
// Gigablitz beam, the shock wave and the fire wall.
#include "game/area_effects.h"
#include "game/ball_substeps.h"
#include "game/enemies.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_state.h"
#include "tests/game/play_logic_fixture.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Places enemies straight into g_enemies, runs one update of a ball, missile, beam, shock wave or
// fire wall, and reads what that did to the shared game state. A killed or destroyed enemy leaves
// the live array, those behind it move down, and its spawn_index goes into g_enemy_queue. The
// tests therefore tell the survivor by its spawn_index and not by its slot. Points tell the causes
// apart: 500 for a kill by ball, missile or beam, none for the wave, the fire wall or a carried
// bomb. The globals outlive a test, so the count and queue are cleared on both sides of it.
class EnemyContacts : public PlayLogicTest {
protected:
    void SetUp() override
    {
        PlayLogicTest::SetUp();
        g_ball_speed = 0.01f;
        g_ball_speed_max = 0.02f;
        g_enemy_count = 0;
        enemy_queue_clear();
    }
    void TearDown() override
    {
        g_enemy_count = 0;
        enemy_queue_clear();
        PlayLogicTest::TearDown();
    }
    static Enemy& place(float x, float y, int life, int spawn_index)
    {
        Enemy& e = g_enemies[g_enemy_count++];
        // Slots are reused between rows and tests, so an old hit_timer or life would otherwise
        // show up in the new enemy.
        std::memset(&e, 0, sizeof e);
        e.x = x, e.y = y, e.zoom = 1.0f, e.pointsdevie = life, e.spawn_index = spawn_index;
        return e;
    }
    static Ball& ball(float x, float y, float vx, float vy, int kind = 1)
    {
        Ball& b = g_balls[g_ball_count++];
        b = ball_resting(x, y, 0);
        b.vx = vx, b.vy = vy, b.kind = kind;
        return b;
    }
    // Travel is velocity times s: at the default 0.1 a ball with vy 0.01 moves 0.001.
    static void step(float s = 0.1f)
    {
        bool helper_hit = false;
        ball_substep(0, 1, s, helper_hit);
    }
};

TEST_F(EnemyContacts, BallHitsTakeLifeByKindAndTheLastOneKillsForPoints)
{
    // Kind 1 takes 1 life, kind 2 takes 6 and kind 3 takes 3, so 7 lives under kind 2 leave 1.
    // INT_MIN must count as a kill, although taking 1 from it would overflow. In the killed rows
    // life_after is not read.
    struct Row {
        int kind, life;
        int life_after;
        bool killed;
    } rows[] = {{1, 2, 1, false}, {1, 1, 0, true}, {2, 6, 0, true}, {2, 7, 1, false},
                {3, 3, 0, true},  {3, 4, 1, false}, {1, INT_MIN, 0, true}};
    for (const Row& row : rows) {
        g_enemy_count = 0;
        g_ball_count = 0;
        g_pending_points = 0;
        g_particle_count = 0;
        enemy_queue_clear();
        // A bystander in slot 0, out of the ball's reach: the hit has to land on slot 1, and a
        // kill has to leave this one.
        place(0.1f, 1.0f, 9, 1);
        const Enemy& e = place(0.5f, 1.02f, row.life, 7);
        ball(0.5f, 1.0f, 0.0f, 0.01f, row.kind);
        step();
        const Ball& b = g_balls[0];
        // The bounce comes before the move: vy turns to -0.01 first, so y goes from 1.0 up to
        // 0.999 and not down to 1.001.
        EXPECT_FLOAT_EQ(b.vy, -0.01f) << row.kind << " " << row.life;
        EXPECT_FLOAT_EQ(b.y, 0.999f);
        if (row.killed) {
            EXPECT_EQ(g_enemy_count, 1);
            EXPECT_EQ(g_pending_points, 500);
            // Asserted, because the entry read next means nothing when the queue is empty.
            ASSERT_EQ(g_enemy_queue_count, 1);
            EXPECT_EQ(g_enemy_queue[0], 7);
            EXPECT_EQ(g_particle_count, 32);
        } else {
            EXPECT_EQ(g_enemy_count, 2);
            EXPECT_EQ(e.pointsdevie, row.life_after);
            EXPECT_EQ(e.hit_timer, 35);
            EXPECT_EQ(g_pending_points, 0);
            EXPECT_EQ(g_particle_count, 8);
        }
    }
}

TEST_F(EnemyContacts, BombIsCarriedOffAndTakesItsHolderWithIt)
{
    place(0.1f, 1.0f, 9, 1);
    place(0.5f, 1.02f, 9, 2);
    Ball& b = ball(0.5f, 1.0f, 0.0f, 0.01f);
    // With a running bomb timer, the touch hands the bomb over instead of hurting: the timer
    // becomes 500, holder becomes the enemy's slot, and its 9 lives stay.
    b.bomb_timer = 1;
    step();
    EXPECT_EQ(b.bomb_timer, 500);
    EXPECT_EQ(b.holder, 1);
    EXPECT_EQ(g_enemies[1].pointsdevie, 9);

    // The ball no longer flies by its own velocity: it is set 0.01 right of and below its holder,
    // wherever that went, and each step takes 1 from the timer.
    g_enemies[1].x = 0.3f, g_enemies[1].y = 2.0f;
    step();
    EXPECT_FLOAT_EQ(b.x, 0.31f);
    EXPECT_FLOAT_EQ(b.y, 2.01f);
    EXPECT_EQ(b.bomb_timer, 499);

    // One step from 2 already ends the carry, with the timer at 0 and not 1.
    b.bomb_timer = 2;
    step();
    EXPECT_EQ(b.bomb_timer, 0);
    EXPECT_EQ(b.holder, -1);
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 1);
    EXPECT_EQ(g_enemy_queue_count, 0);  // carried off, not killed
    EXPECT_EQ(g_pending_points, 0);

    // A holder past the live enemies is let go, and the ball moves on.
    b.bomb_timer = 300;
    b.holder = 4;
    // The pickup did not bounce the ball, so vy is still 0.01 and the freed ball moves down by
    // 0.001 in this same step.
    const float y = b.y;
    step();
    EXPECT_EQ(b.bomb_timer, 0);
    EXPECT_EQ(b.holder, -1);
    EXPECT_FLOAT_EQ(b.y, y + 0.001f);
}

TEST_F(EnemyContacts, MissileHitsTheFirstEnemyWithinReach)
{
    place(0.5f, 1.5f, 2, 3);
    // This one is also within reach, 0.005 to the side, so slot order decides who is hit, and one
    // missile hurts one enemy.
    place(0.505f, 1.5f, 2, 4);
    missile_add(1, 0.5f, 1.51f);
    missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 0);
    EXPECT_EQ(g_enemies[0].pointsdevie, 1);
    EXPECT_EQ(g_enemies[0].hit_timer, 35);
    EXPECT_EQ(g_enemies[1].pointsdevie, 2);
    EXPECT_EQ(g_pending_points, 0);

    // The first enemy has 1 life left, so this missile kills it and the other moves into slot 0.
    missile_add(1, 0.5f, 1.51f);
    missiles_update(1.0f);
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_pending_points, 500);
    ASSERT_EQ(g_enemy_queue_count, 1);
    EXPECT_EQ(g_enemy_queue[0], 3);

    // Beyond 0.0144 across it flies on.
    missile_add(1, 0.52f, 1.51f);
    // The enemy left is at x 0.505, so the distance across is 0.015.
    missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 1);
}

TEST_F(EnemyContacts, BeamDestroysEnemiesAroundAPointBelowItsHead)
{
    g_beam_on = 1;
    g_beam_level = 0;  // half width 0.04
    g_beam_power = 14;
    g_beam_x = 0.5f;
    g_beam_y = 2.004f;  // 2.0 after the substep: the point is (0.5, 2.02)
    place(0.5f, 2.055f, 9, 1);  // 0.035 away
    place(0.5f, 2.065f, 9, 2);  // 0.045 away
    place(0.47f, 2.0f, 9, 3);   // 0.036 away
    // A step of 0.1 raises the head by 0.004. The enemies in slots 0 and 2 go in the same pass, so
    // removing one must not make the scan skip another.
    beam_flight(0.1f);
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 2);
    EXPECT_EQ(g_pending_points, 1000);
    EXPECT_EQ(g_enemy_queue_count, 2);
}

TEST_F(EnemyContacts, WaveAndFireWallDestroyWithoutPoints)
{
    g_wave_x = 0.5f, g_wave_y = 2.0f;
    // The ring grows from 0.2 to 0.21: every enemy from 0.176 to 0.234 goes.
    g_wave_radius_prev = 0.2f;
    // Worked back from the wanted radius: this is 57, the update counts it down to 56, and 1.01 -
    // 56 / 70 gives 0.21.
    g_wave_timer = (1.01f - 0.21f) * 70.0f + 1.0f;
    place(0.5f, 2.18f, 9, 1);   // 0.18
    place(0.5f, 2.5f, 9, 2);    // 0.5
    place(0.5f, 1.775f, 9, 3);  // 0.225
    wave_update(1.0f);
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 2);
    EXPECT_EQ(g_pending_points, 0);
    EXPECT_EQ(g_enemy_queue_count, 2);

    g_enemy_count = 0;
    // Without this, the wave's two entries would still stand ahead of the one the fire wall adds.
    enemy_queue_clear();
    g_paddle.y = 3.9f;
    place(0.5f, 3.7f, 9, 5);  // above the flame line at 3.7833
    place(0.2f, 3.8f, 9, 6);  // below it
    g_firewall_timer = 5;
    fire_wall_update();
    EXPECT_EQ(g_enemy_count, 1);
    EXPECT_EQ(g_enemies[0].spawn_index, 5);
    EXPECT_EQ(g_pending_points, 0);
    ASSERT_EQ(g_enemy_queue_count, 1);
    EXPECT_EQ(g_enemy_queue[0], 6);
}

}  // namespace
