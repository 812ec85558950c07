// Fast motion at every frame factor from 1,000 frames a second to below 10
// (held at 7): balls under brick rows, split copies, balls dropped onto a
// still, sliding, rising or climbing paddle, capsules and missiles. The phases run
// directly, without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input_state.h"
#include "game/area_effects.h"
#include "game/ball_substeps.h"
#include "game/capsules.h"
#include "game/level_loader.h"
#include "game/object_lists.h"
#include "game/play_frame.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/play_logic_fixture.h"

namespace {

// The last entry lies above the hold, so it runs with the same timing as 7 and shows that a very
// slow frame gets no longer step.
constexpr float FACTORS[] = {1.0f / 17.0f, 0.25f, 0.5f, 1.0f, 2.0f, 3.5f, 5.9f, 7.0f, 20.0f};
constexpr float ANGLES[] = {20.0f, 45.0f, 90.0f, 135.0f, 160.0f};
constexpr float MOUSE_SCALE = 0.00066666666f;
constexpr int ROW = 50;
// y grows downwards, so this is the row's lower edge, (50 + 1) / 30 = 1.7, and a ball with a
// smaller y has got into the row.
const float ROW_BOTTOM = static_cast<float>(ROW + 1) / 30.0f;

class FastBalls : public PlayLogicTest {
protected:
    // The frame's timing as the play frame sets it, with the factor held.
    static float frame_timing(float factor)
    {
        // Both the whole-frame and the per-substep factor come from the held value. With 10
        // substeps a factor of 2 gives 0.2 for each. The rate is cut to a whole number, 70 / 5.9
        // to 11, and never goes below 10.
        const float f = play_frame_factor_hold(factor);
        g_frame_factor = f;
        g_substep_factor = f / g_ball_substeps;
        g_frame_rate = std::max(10, static_cast<int>(70.0f / f));
        return f;
    }
    static void level_speeds(int level)
    {
        const LevelConstants c = level_constants(level);
        g_ball_speed = c.ball_speed;
        g_ball_speed_max = c.ball_speed_max;
    }
    static Ball& ball(float x, float y, float vx, float vy)
    {
        // The count restarts so that the new ball lands in slot 0, the one the tests read; a ball
        // left by the last case is dropped.
        g_ball_count = 0;
        Ball& b = g_balls[g_ball_count++];
        b = ball_resting(x, y, 0);
        b.vx = vx;
        b.vy = vy;
        return b;
    }
    static void row_of(int hits)
    {
        // Both blocks are emptied and the serials start again at 1, so a brick broken or left over
        // in an earlier case can't count in this one.
        g_level = LevelBlock{};
        g_level_original = LevelBlock{};
        g_next_serial = 1;
        for (int column = 0; column < GRID_COLUMNS; ++column)
            put_brick(6, column, ROW, hits);
    }
    static int broken_in_row()
    {
        int broken = 0;
        for (int column = 0; column < GRID_COLUMNS; ++column)
            broken += cell_at(g_level, column, ROW).hits <= 0 ? 1 : 0;
        return broken;
    }
    // Frames for the ball to travel about `distance` at its speed.
    static int frames_for(float distance, float speed, float f)
    {
        // One frame is added to the rounded-up count as slack: 0.5 at speed 0.01 and factor 7 is
        // 7.14 frames, so 8 + 1 = 9.
        return static_cast<int>(std::ceil(distance / (speed * f))) + 1;
    }
};

// A ball launched from below a row at the angle, for about 0.6 of travel:
// it meets the row once and heads back down. True while it stayed below.
bool launch_under_row(float f, float degrees, float speed, float stretch_x)
{
    const float a = degrees * 3.14159265f / 180.0f;
    Ball& b = g_balls[0];
    g_ball_count = 1;
    b = ball_resting(0.5f, ROW_BOTTOM + 0.1f, 0);
    b.vx = stretch_x * speed * std::cos(a);
    // Up is negative y. The stretch widens only the sideways speed, so a split copy climbs as fast
    // as a plain ball and the frame count below serves both.
    b.vy = -speed * std::sin(a);
    // Even the flattest launch has time to reach the row and return: at 20 degrees 0.6 x 0.342 =
    // 0.205 of the travel is vertical, and the row is at most 0.1 away.
    const int frames = static_cast<int>(std::ceil(0.6f / (speed * f))) + 1;
    for (int frame = 0; frame < frames && g_ball_count > 0; ++frame) {
        ball_substeps_run();
        // Looked at after each frame, since a ball that went through and came back down would pass
        // a check made only at the end.
        if (g_balls[0].y < ROW_BOTTOM)
            return false;
    }
    return g_ball_count > 0;
}

TEST_F(FastBalls, BallsAndSplitCopiesNeverRiseThroughAnUnbreakableRow)
{
    row_of(20000);
    for (float factor : FACTORS)
        for (int level : {1, 299}) {
            level_speeds(level);
            const float f = frame_timing(factor);
            for (float degrees : ANGLES) {
                EXPECT_TRUE(launch_under_row(f, degrees, g_ball_speed_max, 1.0f))
                    << "factor " << factor << " level " << level << " angle " << degrees;
                if (level == 299) {
                    // A split copy: three times faster across.
                    EXPECT_TRUE(launch_under_row(f, degrees, g_ball_speed_max, 3.0f))
                        << "copy, factor " << factor << " angle " << degrees;
                }
            }
        }
}

TEST_F(FastBalls, BallsBreakOneBrickPerContactAndComeBack)
{
    for (float factor : FACTORS)
        for (int level : {1, 299}) {
            level_speeds(level);
            const float f = frame_timing(factor);
            for (float degrees : ANGLES) {
                // The row is rebuilt for each launch, because the launch before it may have broken
                // a brick.
                row_of(1);
                const bool below = launch_under_row(f, degrees, g_ball_speed_max, 1.0f);
                EXPECT_TRUE(below) << "factor " << factor << " level " << level << " angle " << degrees;
                // An exact count catches both failures: 0 when the ball turned without damaging
                // the row, 2 or more when it cut on into a neighbour.
                EXPECT_EQ(broken_in_row(), 1) << "factor " << factor << " level " << level << " angle " << degrees;
                EXPECT_GT(g_balls[0].vy, 0.0f);
            }
        }
}

TEST_F(FastBalls, BallDroppedOntoThePaddleBouncesStillSlidingOrRising)
{
    // With the mouse scale the sliding paddle moves at 320 x 0.000667 = 0.213 and the rising one
    // at 240 x 0.000667 = 0.16, negative because up is negative y.
    struct Motion {
        const char* name;
        float vx, vy;
        int vertical;
    } motions[] = {{"still", 0.0f, 0.0f, 0},
                   {"sliding", 320.0f * MOUSE_SCALE, 0.0f, 0},
                   {"rising", 0.0f, -240.0f * MOUSE_SCALE, 1}};
    for (float factor : FACTORS)
        for (int level : {1, 299})
            for (const Motion& m : motions) {
                level_speeds(level);
                const float f = frame_timing(factor);
                g_paddle.x = 0.5f;
                g_paddle.y = 3.9f;
                g_paddle.y_offset = 0.0f;
                g_paddle_vertical = m.vertical;
                // Just above the paddle, so that it arrives within the frame.
                const float drop = std::min(0.03f, g_ball_speed_max * f * 0.5f);
                // The drop is half a frame's travel, but at most 0.03, so at small factors the
                // ball starts much nearer the paddle.
                ball(0.5f, g_paddle.y - drop, 0.0f, g_ball_speed_max);
                bool bounced = false;
                for (int frame = 0; frame < 400 && g_ball_count > 0 && !bounced; ++frame) {
                    // The paddle's motion is given afresh before every frame, so nothing the
                    // substeps do to these fields carries over into the next one.
                    g_paddle.prev_x = g_paddle.x;
                    g_paddle.vx = m.vx;
                    g_paddle.vy = m.vy;
                    ball_substeps_run();
                    bounced = g_ball_count > 0 && g_balls[0].vy < 0.0f;
                }
                EXPECT_TRUE(bounced) << m.name << ", factor " << factor << " level " << level;
            }
}

TEST_F(FastBalls, ClimbingPaddleCatchesAFallingBall)
{
    g_mouse_x = 320;
    g_mouse_y = 240;
    for (float factor : FACTORS)
        for (int level : {1, 299})
            for (int gap = 0; gap <= 12; ++gap) {  // the ball 0 .. 0.06 above the paddle
                level_speeds(level);
                frame_timing(factor);
                // With no bricks in the level, an upward ball can't have been turned by one.
                g_level = LevelBlock{};
                g_energy = 100.0f;
                g_view_height = 1.2f;
                g_paddle.x = 0.5f, g_paddle.y = 3.0f, g_paddle.y_offset = 0.0f, g_paddle.vx = 0.0f;
                g_paddle.rising = 1;
                // Thirteen start heights, from y 3.0 up to 2.94, make ball and paddle meet at
                // different points within a frame.
                ball(0.5f, g_paddle.y - 0.005f * static_cast<float>(gap), 0.0f, g_ball_speed_max);
                bool bounced = false;
                for (int frame = 0; frame < 400 && g_ball_count > 0 && !bounced; ++frame) {
                    g_paddle.prev_x = g_paddle.x;
                    // Here the frame logic itself moves the paddle, where the drop test above sets
                    // its speed by hand and runs the substeps alone.
                    play_frame_logic_second();
                    bounced = g_ball_count > 0 && g_balls[0].vy < 0.0f;
                }
                // Without this a paddle that stayed put would also pass, since the ball would
                // bounce off it just the same.
                EXPECT_LT(g_paddle.y, 3.0f) << "climbed, factor " << factor << " level " << level;
                EXPECT_TRUE(bounced) << "factor " << factor << " level " << level << " gap " << gap;
            }
}

TEST_F(FastBalls, CapsulesAreCaughtAndMissilesStopAtAnUnbreakableRow)
{
    for (float factor : FACTORS) {
        const float f = frame_timing(factor);
        g_paddle.x = 0.5f, g_paddle.y = 3.9f, g_paddle.y_offset = 0.0f;
        g_paddle.target_width = 1.0f;
        g_capsule_count = 0;
        capsule_add(7, 0.5f, 3.6f, CAPSULE_FALL_SPEED);  // a wider paddle when caught
        for (int frame = 0; frame < frames_for(0.5f, CAPSULE_FALL_SPEED, f) && g_capsule_count > 0; ++frame)
            capsules_update(f);
        EXPECT_EQ(g_capsule_count, 0) << factor;
        // An empty capsule list could also mean a capsule that was missed and removed; only the
        // width going from 1.0 to 1.5 proves the catch.
        EXPECT_EQ(g_paddle.target_width, 1.5f) << "caught, factor " << factor;

        row_of(20000);
        // This brick is in the missile's line, x 20.5 / 40, and its lower edge is 0.167 above the
        // row's. A missile that passed through would reach it, as 0.3 + 0.167 is less than the 0.5
        // of travel allowed.
        put_brick(6, 20, ROW - 5, 1);  // above the row: never reached
        g_missile_count = 0;
        missile_add(1, 20.5f / 40.0f, ROW_BOTTOM + 0.3f);
        for (int frame = 0; frame < frames_for(0.5f, 0.01f, f) && g_missile_count > 0; ++frame)
            missiles_update(f);
        EXPECT_EQ(g_missile_count, 0) << factor;
        EXPECT_EQ(cell_at(g_level, 20, ROW - 5).hits, 1) << factor;
    }
}

}  // namespace
