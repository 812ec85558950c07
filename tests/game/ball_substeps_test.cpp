/*
 * Moves balls through single substeps and checks how they meet bricks, the paddle, field edges and
 * enemies, together with paddle and helper movement. Tests build a ball in the global array, call
 * step and read the result back from g_balls, since bounces, splits, bombs and scoring all work on
 * shared globals. y grows downward, so a negative vy moves a ball up toward the bricks. Tests with
 * a table of cases reset the game and call SetUp again for each case, because the framework runs
 * SetUp only once per test.
 */
#include "game/ball_substeps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input_state.h"
#include "game/brick_types.h"
#include "game/capsules.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/play_state.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/play_logic_fixture.h"

namespace {

// Replaces the random source so that the capsule draw of the bomb test has a fixed outcome.
int zero_source() { return 0; }

class BallSubsteps : public PlayLogicTest {
protected:
    void SetUp() override
    {
        PlayLogicTest::SetUp();
        // Set after the base SetUp so that these limits stand whatever the base prepares. Several
        // expectations use them directly, such as the launch speed of 0.01.
        g_ball_speed = 0.01f;
        g_ball_speed_max = 0.02f;
    }

    // Appends to the global array without a capacity check, so a caller must not go past
    // BALL_CAPACITY. The slot is cleared first because tests set g_ball_count back to 0 and reuse
    // it.
    static Ball& ball(float x, float y, float vx, float vy, int kind = 1, int damage = 1)
    {
        Ball& b = g_balls[g_ball_count++];
        b = Ball{};
        b.x = x;
        b.y = y;
        b.vx = vx;
        b.vy = vy;
        b.kind = kind;
        b.damage = damage;
        b.size = 1;
        b.holder = -1;
        return b;
    }

    // Runs one substep of length s with a fresh helper flag. The result is false once the ball has
    // been lost and removed.
    static bool step(int i = 0, float s = 1.0f)
    {
        bool helper_hit = false;
        return ball_substep(i, 1, s, helper_hit);
    }
};

// A ball under the brick at (20, 60), moving up into it.
constexpr float UNDER_X = 20.5f / 40.0f;
// Row 60 ends at y 61/30, so the ball starts 0.05 rows below it; a vy of -0.01 lifts it 0.3 rows,
// to 60.75.
constexpr float UNDER_Y = 61.05f / 30.0f;

TEST_F(BallSubsteps, BrickTable)
{
    struct Case {
        int kind, damage, hits, bonus_level;
        bool bounces;
        int points;
        bool breaks;
    };
    // A weak hit scores 50 and leaves the brick, a breaking hit scores 100, and bonus level 1
    // makes that 1600. Kind 2 flies on through a brick it breaks, yet still bounces off an
    // unbreakable one, which scores nothing.
    const Case cases[] = {
        {1, 1, 3, 0, true, 50, false},     {1, 500, 3, 0, true, 100, true}, {1, 500, 3, 1, true, 1600, true},
        {2, 1000, 3, 0, false, 100, true}, {2, 1000, 20000, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        game_state_reset_all();
        SetUp();
        g_bonus_level = c.bonus_level;
        put_brick(6, 20, 60, c.hits);
        ball(UNDER_X, UNDER_Y, 0.0f, -0.01f, c.kind, c.damage);
        ASSERT_TRUE(step());
        const Ball& b = g_balls[0];
        EXPECT_EQ(b.vy > 0.0f, c.bounces) << c.kind << ' ' << c.hits;
        EXPECT_FLOAT_EQ(std::fabs(b.vy), 0.01f);
        EXPECT_EQ(g_pending_points, c.points) << c.kind << ' ' << c.hits;
        EXPECT_EQ(cell_at(g_level, 20, 60).hits <= 0, c.breaks);
        EXPECT_EQ(g_brick_break_count, c.breaks ? 0 : 1);
        if (c.hits == 20000) {
            EXPECT_EQ(g_hit_sound_counter, 2);
        }
        EXPECT_EQ(g_rise_check, 1);
    }
}

// On contact, timer 1 becomes the 500 countdown and the cell is remembered. The brick keeps its 3
// hits, since damage waits for the explosion.
TEST_F(BallSubsteps, ArmedBombSticksWithoutDamage)
{
    put_brick(6, 20, 60, 3);
    Ball& b = ball(UNDER_X, UNDER_Y, 0.0f, -0.01f);
    b.bomb_timer = 1;
    step();
    EXPECT_EQ(g_balls[0].bomb_timer, 500);
    EXPECT_EQ(g_balls[0].holder, -1);
    EXPECT_EQ(g_balls[0].bomb_col, 20);
    EXPECT_EQ(g_balls[0].bomb_row, 60);
    EXPECT_EQ(cell_at(g_level, 20, 60).hits, 3);
}

// Around cell (20, 60) the blast covers columns 18 to 22 and rows 58 to 62. Two opposite corners
// are filled, one of them unbreakable, plus a brick in column 23 that must survive.
TEST_F(BallSubsteps, StuckBombExplodesOverFiveByFiveAndDropsACapsule)
{
    put_brick(6, 18, 58, 20000);
    put_brick(6, 22, 62, 3);
    put_brick(6, 23, 62, 3);
    Ball& b = ball(0.5f, 2.0f, 0.0f, -0.01f);
    b.bomb_timer = 500;
    b.bomb_col = 20;
    b.bomb_row = 60;
    // 498 substeps bring the timer from 500 to 2 with no damage done; the next one sets off the
    // blast.
    for (int i = 0; i < 498; ++i) step();
    EXPECT_EQ(g_balls[0].bomb_timer, 2);
    EXPECT_EQ(cell_at(g_level, 18, 58).hits, 20000);
    game_rand_set_source(zero_source);
    step();
    EXPECT_EQ(g_balls[0].bomb_timer, 0);
    EXPECT_LE(cell_at(g_level, 18, 58).hits, 0);
    EXPECT_LE(cell_at(g_level, 22, 62).hits, 0);
    EXPECT_EQ(cell_at(g_level, 23, 62).hits, 3);
    ASSERT_EQ(g_capsule_count, 1);
    // The capsule appears at the centre of cell (22, 62), so the ordinary brick dropped it and the
    // unbreakable one did not.
    EXPECT_FLOAT_EQ(g_capsules[0].x, 22.5f * 0.025f);
    EXPECT_FLOAT_EQ(g_capsules[0].y, 62.5f / 30.0f);
    EXPECT_FLOAT_EQ(g_balls[0].y, 2.0f);  // stuck meanwhile
}

// The offset runs from 0 at the paddle's centre to 1 at 0.05 to the right. Offset 1 sends the ball
// off at 45 degrees, offset 0 straight up, and the speed is kept.
TEST_F(BallSubsteps, PaddleBounceByOffset)
{
    ball(0.55f, 3.895f, 0.0f, 0.02f);  // offset +1, on the outline's right slope
    step();
    EXPECT_NEAR(g_balls[0].vx, 0.02f / std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(g_balls[0].vy, -0.02f / std::sqrt(2.0f), 1e-5f);
    g_ball_count = 0;
    ball(0.5f, 3.895f, 0.0f, 0.01f);
    step();
    EXPECT_NEAR(g_balls[0].vx, 0.0f, 1e-6f);
    EXPECT_NEAR(g_balls[0].vy, -0.01f, 1e-6f);
    EXPECT_EQ(g_gigablitz_dir, -1);
}

TEST_F(BallSubsteps, StickyPaddleHoldsTheBall)
{
    g_hold = 1;
    ball(0.5f, 3.895f, 0.0f, 0.01f);
    step();
    EXPECT_EQ(g_balls[0].vx, 0.0f);
    EXPECT_EQ(g_balls[0].vy, 0.0f);
    EXPECT_EQ(g_balls[0].launch_timer, 1400);
    // The hold time depends on the frame rate: 200 gives 2000. The catch has stopped the ball, so
    // it needs its speed and contact height again to be caught a second time.
    g_frame_rate = 200;
    g_balls[0].vy = 0.01f;
    g_balls[0].y = 3.895f;
    step();
    EXPECT_EQ(g_balls[0].launch_timer, 2000);
}

TEST_F(BallSubsteps, SplitTable)
{
    struct Case {
        float x, y, vx, vy;
        float copy_vx, copy_vy;
    };
    // Row change (from below), column change (from the left), and m 3 when
    // the other component is small.
    const Case cases[] = {
        {UNDER_X, UNDER_Y, 0.004f, -0.01f, 0.002f, 0.01f},
        {UNDER_X, UNDER_Y, 0.002f, -0.01f, 0.006f, 0.01f},
        {19.9f / 40.0f, 60.5f / 30.0f, 0.01f, 0.004f, -0.01f, 0.002f},
        {19.9f / 40.0f, 60.5f / 30.0f, 0.01f, 0.002f, -0.01f, 0.006f},
    };
    for (const Case& c : cases) {
        game_state_reset_all();
        SetUp();
        // Both limits lie well above the speeds in the table, which keeps a speed cap out of the
        // expected components.
        g_ball_speed_max = 0.1f;
        g_ball_speed = 0.1f;
        put_brick(6, 20, 60, 3);
        Ball& b = ball(c.x, c.y, c.vx, c.vy);
        b.splits = -5;
        step();
        ASSERT_EQ(g_ball_count, 2);
        // The negative counter moves one step toward zero per split, and the copy starts at 0 so
        // that it does not split in turn.
        EXPECT_EQ(g_balls[0].splits, -4);
        EXPECT_NEAR(g_balls[1].vx, c.copy_vx, 1e-6f);
        EXPECT_NEAR(g_balls[1].vy, c.copy_vy, 1e-6f);
        EXPECT_EQ(g_balls[1].splits, 0);
    }
    // With the array full no copy is made, but the counter still advances. Slot 0 is rewritten by
    // hand because ball() would append past the end.
    game_state_reset_all();
    SetUp();
    put_brick(6, 20, 60, 3);
    for (int i = 0; i < BALL_CAPACITY; ++i) ball(0.1f, 1.0f, 0.0f, 0.0f);
    g_balls[0] = Ball{};
    g_balls[0].x = UNDER_X;
    g_balls[0].y = UNDER_Y;
    g_balls[0].vy = -0.01f;
    g_balls[0].kind = 1;
    g_balls[0].damage = 1;
    g_balls[0].holder = -1;
    g_balls[0].splits = -5;
    step();
    EXPECT_EQ(g_ball_count, BALL_CAPACITY);
    EXPECT_EQ(g_balls[0].splits, -4);
}

TEST_F(BallSubsteps, RestingBallSitsOnThePaddleAndLaunchesAtTheAimAngle)
{
    g_paddle.y_offset = -0.1f;
    Ball& b = ball(0.2f, 1.0f, 0.0f, 0.0f);
    b.launch_timer = 5;
    // A ball with no velocity and a running launch timer is placed on the paddle wherever it was:
    // y is 3.9 - 0.1 - 0.025 = 3.775. The timer stands still while the paddle is rising.
    step();
    EXPECT_FLOAT_EQ(g_balls[0].x, 0.5f);
    EXPECT_FLOAT_EQ(g_balls[0].y, 3.9f - 0.1f - 0.025f);
    EXPECT_EQ(g_balls[0].launch_timer, 4);
    g_paddle.rising = 1;
    step();
    EXPECT_EQ(g_balls[0].launch_timer, 4);
    g_paddle.rising = 0;
    // The angle is 20 degrees plus 140/64 degrees per unit of pulse, so 32 gives 20 + 70 = 90.
    // Clearing the velocity puts the ball back to rest before each launch.
    for (auto [pulse, degrees] : {std::pair{0.0f, 20.0f}, {32.0f, 90.0f}, {64.0f, 160.0f}}) {
        g_balls[0].vx = g_balls[0].vy = 0.0f;
        g_aim_pulse = pulse;
        g_left_click = 1;
        step();
        EXPECT_EQ(g_left_click, 0);
        const float a = std::atan2(-g_balls[0].vy, g_balls[0].vx) * 180.0f / 3.14159265f;
        EXPECT_NEAR(a, degrees, 1e-3f);
        EXPECT_NEAR(std::hypot(g_balls[0].vx, g_balls[0].vy), 0.01f, 1e-6f);
    }
}

// A straight upward substep covers 0.2 x 0.7 = 0.14, or 4.2 rows, enough to jump the one-row wall
// if only the end point were tested. The ball must therefore never get above the wall's lower edge
// at 51/30.
TEST_F(BallSubsteps, FastBallWalksEveryCellItCrosses)
{
    for (int column = 0; column < GRID_COLUMNS; ++column) put_brick(6, column, 50, 20000);
    g_ball_speed_max = 0.3f;
    g_ball_speed = 0.3f;
    for (float degrees : {20.0f, 45.0f, 90.0f, 135.0f, 160.0f}) {
        g_ball_count = 0;
        const float a = degrees * 3.14159265f / 180.0f;
        ball(0.5f, 53.5f / 30.0f, 0.2f * std::cos(a), -0.2f * std::sin(a));
        for (int i = 0; i < 20; ++i) {
            step(0, 0.7f);
            ASSERT_GE(g_balls[0].y, 51.0f / 30.0f) << degrees;
        }
    }
}

// The ball is held 0.01 below the view edge, at 1.01. One already above that line, at 1.005, is
// turned around but not moved down; one that would reach 0.995 is stopped at 1.01.
TEST_F(BallSubsteps, CollisionTopEdgeNeverPushesTheBallDown)
{
    g_setting_collision = 1;
    g_view_top_edge = 1.0f;
    ball(0.5f, 1.005f, 0.0f, -0.01f);
    step();
    EXPECT_FLOAT_EQ(g_balls[0].y, 1.005f);
    EXPECT_GT(g_balls[0].vy, 0.0f);
    g_ball_count = 0;
    ball(0.5f, 1.02f, 0.0f, -0.025f);
    step();
    EXPECT_FLOAT_EQ(g_balls[0].y, 1.01f);
}

TEST_F(BallSubsteps, SideEdgesBounceAndLostBallIsRemoved)
{
    ball(0.015f, 2.0f, -0.01f, 0.0f);
    step();
    EXPECT_FLOAT_EQ(g_balls[0].x, 0.01f);
    EXPECT_GT(g_balls[0].vx, 0.0f);
    EXPECT_EQ(g_hit_sound_counter, 2);
    g_ball_count = 0;
    ball(0.2f, 4.095f, 0.0f, 0.01f);
    EXPECT_FALSE(step());
    EXPECT_EQ(g_ball_count, 0);
}

TEST_F(BallSubsteps, EnemyBounceRules)
{
    Vec2 v, n;
    v.set(0.01f, 0.0f);
    // Ball and enemy share one position, so no direction lies between them and a plain
    // normalisation would divide by zero.
    const Vec2 straight = enemy_normal(0.5f, 0.5f, 0.5f, 0.5f, v);
    EXPECT_FLOAT_EQ(straight.u, 1.0f);  // degenerate: the ball's own direction
    for (bool killed : {false, true}) {
        const Vec2 back = enemy_bounce(v, straight, killed);
        EXPECT_NEAR(std::hypot(back.u, back.v), 0.01f, 1e-6f);  // not brought to rest
    }
    // A killing hit that leaves the ball nearly horizontal turns it steeper.
    v.set(0.01f, 0.001f);
    n.set(1.0f, 0.0f);
    const Vec2 killed = enemy_bounce(v, n, true);
    EXPECT_GE(std::fabs(killed.v), 0.0035f);
    EXPECT_NEAR(std::hypot(killed.u, killed.v), std::hypot(0.01f, 0.001f), 1e-6f);
    // A hit that leaves life: same speed, steeper.
    const Vec2 hurt = enemy_bounce(v, n, false);
    EXPECT_GE(std::fabs(hurt.v), 0.0035f);
}

TEST_F(BallSubsteps, PaddleMotion)
{
    g_paddle.vx = 0.1f;
    paddle_motion(0.1f);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.51f);
    // Friction removes 0.09 of the speed per unit of s, leaving 0.0991; ice makes it ten times
    // weaker.
    EXPECT_FLOAT_EQ(g_paddle.vx, 0.1f - 0.1f * 0.1f * 0.09f);
    g_ice = 1;
    g_paddle.vx = 0.1f;
    paddle_motion(0.1f);
    EXPECT_FLOAT_EQ(g_paddle.vx, 0.1f - 0.1f * 0.1f * 0.009f);
    // Past the right limit of 0.95 the paddle is put back and its speed cleared.
    g_paddle.x = 0.99f;
    paddle_motion(0.1f);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.95f);
    EXPECT_EQ(g_paddle.vx, 0.0f);
    g_freeze_timer = 5;
    g_paddle.vx = -0.1f;
    paddle_motion(1.0f);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.95f);
    g_freeze_timer = 0;
    g_invert_timer = 5;
    paddle_motion(0.1f);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.95f);  // inverted: pushed right, held at the edge
    g_invert_timer = 0;
    g_paddle.vy = 1.0f;
    paddle_motion(1.0f);
    EXPECT_FLOAT_EQ(g_paddle.y_offset, 0.2f);
    // The rise per substep is held at 0.045 - top speed x s.
    g_paddle.y_offset = 0.0f;
    // Unlimited, the rise would be 0.16 x 0.5 = 0.08. The limit is 0.045 - 0.02 x 0.5 = 0.035, and
    // vy is cut to match, -0.07. Rise plus the fastest ball travel thus stays within 0.045 per
    // substep.
    g_paddle.vy = -0.16f;
    paddle_motion(0.5f);
    EXPECT_NEAR(g_paddle.y_offset, -(0.045f - 0.02f * 0.5f), 1e-6f);
    EXPECT_NEAR(g_paddle.vy, -(0.045f - 0.02f * 0.5f) / 0.5f, 1e-6f);
}

// Lowest means largest y, so the ball at 3.5 wins over the one at 3.0. It lies to the left, and
// the helper moves only 0.015 x s toward it, with its height unchanged.
TEST_F(BallSubsteps, HelperFollowsTheLowestMovingBallAboveIt)
{
    g_helper_active = 1;
    g_helper_paddle.x = 0.5f;
    g_helper_paddle.target_width = 1.0f;
    g_helper_paddle.y = 4.0f;
    ball(0.8f, 3.0f, 0.0f, 0.01f);
    ball(0.2f, 3.5f, 0.0f, 0.01f);
    ball(0.9f, 3.6f, 0.0f, 0.0f);  // resting: ignored
    helper_follow(0.1f);
    EXPECT_FLOAT_EQ(g_helper_paddle.x, 0.5f - 0.0015f);
    EXPECT_FLOAT_EQ(g_helper_paddle.y, 4.0f);
}

} // namespace
