/*
 * These tests drive the two logic phases of a play frame and check the globals they leave behind,
 * without a device until the frozen-frame case at the end. Time moves only when a test advances
 * the manual clock, so a frame factor is chosen by its length, with 17 ms standing for a factor of
 * 1. The helper frame() advances the clock, runs the first phase, and runs the second only if the
 * first says to continue. A level's first frame sets up the paddle and camera and restarts the
 * clock, so most tests spend one frame before they set the state they measure.
 */
#include "game/play_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "engine/view_2d.h"
#include "game/brick_types.h"
#include "game/capsules.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_warp.h"
#include "game/particles.h"
#include "game/play_frozen.h"
#include "game/play_state.h"
#include "platform/win32/win_timer.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/play_device_fixture.h"
#include "tests/game/game_test_support.h"

namespace {

// Play's logic without the drawing, on the manual clock.
class PlayFrame : public GameTest {
protected:
    // Some tests call this again in their body, after game_state_reset_all(), to start a new case
    // in the same test. It therefore has to set every input and speed the cases depend on.
    void SetUp() override
    {
        GameTest::SetUp();
        set_type_footprint(6, 1, 1);
        win_timer_set_manual(true);
        timer_reset();
        g_ball_speed = 0.01f;
        g_ball_speed_max = 0.02f;
        g_lives = 3;
        g_level_first_frame = 1;
        g_mouse_x = 320;
        g_mouse_y = 240;
        g_left_click = g_right_click = g_key_typed = g_key_repeat = 0;
    }
    void TearDown() override
    {
        win_timer_set_manual(false);
        g_left_click = g_right_click = g_key_typed = g_key_repeat = 0;
        GameTest::TearDown();
    }

    // One frame of factor f; a resting ball is kept resting.
    static int frame(float f = 1.0f)
    {
        // The clock counts nanoseconds, so a factor of 1 is 17,000,000. Rounding keeps close
        // factors exact: 1.9999 becomes 33,998,300.
        win_timer_advance(static_cast<int64_t>(std::llround(f * 17.0 * 1e6)));
        for (int i = 0; i < g_ball_count; ++i)
            if (g_balls[i].vx == 0.0f && g_balls[i].vy == 0.0f) g_balls[i].launch_timer = 1000;
        const int first = play_frame_logic_first();
        if (first != PLAY_CONTINUE) return first;
        return play_frame_logic_second();
    }
};

TEST_F(PlayFrame, FrameRateAndBreakDamageFollowTheFactor)
{
    frame();  // the level's first frame restarts the clock
    // The rate is 70 divided by the factor, so 2 gives 35 and 7 gives 10. A factor of 7.5 is cut
    // to 7 and gives 10 as well.
    const std::pair<float, int> rates[] = {{1.0f, 70}, {2.0f, 35}, {7.0f, 10}, {7.5f, 10}};
    for (auto [f, rate] : rates) {
        frame(f);
        EXPECT_EQ(g_frame_rate, rate) << f;
        EXPECT_LE(g_frame_factor, 7.0f);
    }
    EXPECT_EQ(g_frame_factor, 7.0f);
    // With no time passed the factor stops at its minimum instead of zero, which keeps the rate
    // finite and positive.
    frame(0.0f);
    EXPECT_EQ(g_frame_factor, FRAME_FACTOR_MIN);
    EXPECT_GT(g_frame_rate, 0);

    game_state_reset_all();
    SetUp();
    g_level_first_frame = 0;
    frame();  // settles the clock
    g_break_damage = 1;
    int damage[3];
    // 34 ms reads as a hair above 2 on the timer's 1/17 scale; just below it
    // gives (int)(32 / f) = 16.
    const float factors[3] = {1.9999f, 1.0f, 1.9999f};
    for (int i = 0; i < 3; ++i) {
        frame(factors[i]);
        damage[i] = g_break_damage;
    }
    // Damage climbs from 16 to 32 when the factor drops to 1 and then stays at 32 when the factor
    // goes back up, so the larger value is kept across these frames.
    EXPECT_EQ(damage[0], 16);
    EXPECT_EQ(damage[1], 32);
    EXPECT_EQ(damage[2], 32);
    // Put back to 1 because a kept 32 would hide the lower value of a slow frame. 32 / 7 truncates
    // to 4, so the expected 5 is not the plain quotient.
    g_break_damage = 1;
    frame(7.0f);
    EXPECT_EQ(g_break_damage, 5);
}

TEST_F(PlayFrame, PendingPointsAndExtraLives)
{
    frame();
    // Up to 10 pending points move at once; above that a tenth moves, rounded down, so 11 moves 1
    // and 25 moves 2.
    for (auto [pending, moved] : {std::pair{10, 10}, {11, 1}, {25, 2}}) {
        g_score = 0;
        g_pending_points = pending;
        frame();
        EXPECT_EQ(g_score, moved) << pending;
        EXPECT_EQ(g_pending_points, pending - moved);
    }
    // A tenth of the pending million brings the score to 250000, then a tenth of the remaining
    // 900000 brings it to 340000. Each of the two frames grants one life.
    g_score = 150000;
    g_pending_points = 1000000;
    const int lives = g_lives;
    frame();
    EXPECT_EQ(g_lives, lives + 1);
    frame();
    EXPECT_EQ(g_lives, lives + 2);
    EXPECT_EQ(g_extra_life_score, 300000);
}

TEST_F(PlayFrame, ExplosionCountdownAndGameOver)
{
    frame();
    ASSERT_EQ(g_ball_count, 1);
    // Emptied so that the count of 90 below comes from the explosion alone.
    particles_clear();
    g_energy = 0.0f;
    g_gems[2] = 1;
    frame();
    EXPECT_EQ(g_particle_count, 90);
    EXPECT_EQ(g_ball_count, 0);
    EXPECT_EQ(g_death_timer, 35 - 1);  // set to 35, then counted once
    frame();
    EXPECT_EQ(g_death_timer, 33);  // no second explosion
    // The timer stands at 33, so these frames bring it to zero, where the life is taken, the gems
    // are lost and a new ball is served.
    for (int i = 0; i < 33; ++i) frame();
    EXPECT_EQ(g_lives, 2);
    EXPECT_EQ(g_gems[2], 0);
    EXPECT_EQ(g_level_banner_timers[0], 0);
    EXPECT_EQ(g_ball_count, 1);  // served at once

    // With no lives in reserve the same countdown takes the count to -1, ends the game and serves
    // no ball.
    g_lives = 0;
    g_energy = 0.0f;
    int result = PLAY_CONTINUE;
    for (int i = 0; i < 100 && result == PLAY_CONTINUE; ++i) result = frame();
    EXPECT_EQ(result, PLAY_GAME_OVER);
    EXPECT_EQ(g_lives, -1);
    EXPECT_EQ(g_ball_count, 0);
}

TEST_F(PlayFrame, EmptyLevelClimbsAndEnds)
{
    g_paddle.y = 3.9666667f;
    // The phases are called one by one here because the start position has to be read before the
    // second phase moves the paddle.
    ASSERT_EQ(play_frame_logic_first(), PLAY_CONTINUE);
    EXPECT_FLOAT_EQ(g_paddle.x, 0.5f);
    EXPECT_FLOAT_EQ(g_paddle.y, 3.9f);
    EXPECT_FLOAT_EQ(g_camera_y, 3.0f);
    EXPECT_EQ(g_level_fade, 100);
    play_frame_logic_second();
    EXPECT_NEAR(g_paddle.y, 3.9f - 0.005f * g_frame_factor, 1e-5f);
    int result = PLAY_CONTINUE, frames = 0, below_one = -1;
    // At 0.005 a frame the climb from 3.9 to 1.0 takes about 580 frames, so 2000 only stops a
    // level that never ends.
    while (result == PLAY_CONTINUE && frames < 2000) {
        result = frame();
        ++frames;
        if (below_one < 0 && g_paddle.y < 1.0f) below_one = frames;
        ASSERT_GE(g_paddle.y, 0.95f);
    }
    EXPECT_EQ(result, PLAY_NEXT_LEVEL);
    EXPECT_FLOAT_EQ(g_paddle.y, 0.95f);
    EXPECT_EQ(frames - below_one + 1, 100);  // the run-out counts the frame it starts in
}

TEST_F(PlayFrame, BonusLevelEndsWithBricksLeft)
{
    put_brick(6, 5, 10, 3);
    g_bonus_level = 1;
    frame();
    // Just under 1.0, so the run-out starts in the first frame of the loop and the whole count is
    // 100, although a brick with 3 hits is still in the field.
    g_paddle.y = 0.99f;
    g_paddle.rising = 0;
    int result = PLAY_CONTINUE, frames = 0;
    while (result == PLAY_CONTINUE && frames < 300) {
        result = frame();
        ++frames;
    }
    EXPECT_EQ(result, PLAY_NEXT_LEVEL);
    EXPECT_EQ(frames, 100);
}

TEST_F(PlayFrame, JumpsEndTheLevelAfterTheirRunOut)
{
    struct Case {
        int kind, code, result;
    };
    // Kind 1 with code 0 and kind 2 with code 1 are the two level jumps, and the random play test
    // leaves both out of its ranges. Their run-out lasts 200 frames, twice that of a finished
    // climb.
    for (Case c : {Case{1, 0, 1}, Case{2, 1, -1}}) {
        game_state_reset_all();
        SetUp();
        frame();
        bonus_apply(c.kind, c.code);
        int result = PLAY_CONTINUE, frames = 0;
        while (result == PLAY_CONTINUE && frames < 300) {
            result = frame();
            ++frames;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(frames, 200);
    }
    game_state_reset_all();
    SetUp();
    frame();
    // Each capsule is dropped on the paddle itself, so one frame is enough to catch it before the
    // next gem is added.
    for (int gem = 0; gem < 5; ++gem) {
        capsule_add(555 + gem, g_paddle.x, g_paddle.y, 0.0f);
        frame();
    }
    int result = PLAY_CONTINUE;
    for (int i = 0; i < 300 && result == PLAY_CONTINUE; ++i) result = frame();
    EXPECT_EQ(result, PLAY_FIVE_GEMS);
}

TEST_F(PlayFrame, MouseMovesThePaddleUnlessTheChargeIsHeld)
{
    frame();
    g_balls[0].vx = 0.001f;  // in play
    g_balls[0].vy = -0.01f;
    g_balls[0].y = 3.0f;
    g_gigablitz_charge = 0.0f;
    g_right_click = 1;
    // This is 100 pixels right of the resting position 320. With the right button held it must not
    // reach the paddle; once released, the same offset gives a speed of 1/15.
    g_mouse_x = 420;
    g_paddle.vx = 0.0f;
    frame();
    EXPECT_EQ(g_gigablitz_dir, 1);
    EXPECT_EQ(g_paddle.vx, 0.0f);
    g_right_click = 0;
    g_gigablitz_charge = 0.0f;
    frame();
    EXPECT_NEAR(g_paddle.vx, 0.0666667f, 1e-6f);
}

TEST_F(PlayFrame, ClearingLineBreaksEveryCellBelowIt)
{
    frame();
    // At 30 rows to a unit, row 48 starts at y = 1.6, about 0.4 above the paddle at 2.0. Row 47
    // just escapes, and below the line even 20000 hits do not save a brick.
    for (int row : {47, 48, 100})
        for (int column : {0, 39}) put_brick(6, column, row, 20000);
    g_paddle.y = 2.0f;
    g_paddle.rising = 1;
    frame();
    EXPECT_EQ(cell_at(g_level, 0, 47).hits, 20000);
    for (int row : {48, 100})
        for (int column : {0, 39}) EXPECT_LE(cell_at(g_level, column, row).hits, 0) << column << ' ' << row;
}

TEST_F(PlayFrame, HiddenSequenceTable)
{
    struct Case {
        const char* keys;
        int warp;  // 0: no warp
    };
    // The number is held between 1 and 299. A stray X after the prefix is ignored, but a wrong
    // letter inside the prefix starts over without counting as a new W, so WQWQZ never completes.
    const Case cases[] = {{"WQZ000", 1}, {"WQZ999", 299}, {"WQZ012", 12}, {"WQZX012", 12}, {"WQWQZ005", 0}};
    for (const Case& c : cases) {
        g_cheat_pos = 0;
        g_level_warp = 0;
        bool warped = false;
        // The call comes first in the expression so that every key is fed, even after a warp was
        // reported.
        for (const char* k = c.keys; *k; ++k) warped = level_warp_feed(*k) || warped;
        EXPECT_EQ(warped, c.warp != 0) << c.keys;
        if (c.warp != 0) {
            EXPECT_EQ(g_level_warp, c.warp) << c.keys;
        }
    }
    g_cheat_pos = 0;
    g_frame_rate = 70;
    // At 70 frames a second the two banner timers come to 6 and 25 seconds.
    for (char k : {'W', 'Q', 'Z', 'N'}) level_warp_feed(k);
    EXPECT_EQ(g_cheat_pos, 0);
    EXPECT_EQ(g_level_banner_timers[0], 420);
    EXPECT_EQ(g_level_banner_timers[1], 1750);
}

TEST_F(PlayFrame, WarpReturnsAtOnceAndKeysWaitForABall)
{
    g_key_typed = 1;
    g_last_key = 'W';
    // No frame has run yet, so there is no ball, and the key must stay unread rather than be lost.
    EXPECT_FALSE(level_warp_key());
    EXPECT_EQ(g_key_typed, 1);
    g_key_typed = 0;
    frame();
    for (char k : {'W', 'Q', 'Z', '0', '1'}) {
        g_key_typed = 1;
        g_last_key = k;
        EXPECT_EQ(frame(), PLAY_CONTINUE);
    }
    // A frame that ran on would move 10 of these points; an untouched score shows that the warp
    // returns before that.
    g_pending_points = 100;
    g_score = 0;
    g_key_typed = 1;
    g_last_key = '2';
    EXPECT_EQ(frame(), PLAY_LEVEL_WARP);
    EXPECT_EQ(g_level_warp, 12);
    EXPECT_EQ(g_score, 0);
    EXPECT_EQ(g_pending_points, 100);
}

TEST_F(PlayFrame, AHeldDigitEntersTheWarpOnce)
{
    frame();
    const struct {
        char key;
        int repeat;
    } keys[] = {{'W', 0}, {'Q', 0}, {'Z', 0}, {'1', 0}, {'1', 1}, {'1', 1}, {'2', 0}};
    for (const auto& k : keys) {
        g_key_typed = 1;
        g_last_key = k.key;
        g_key_repeat = k.repeat;
        EXPECT_EQ(frame(), PLAY_CONTINUE) << k.key << " repeat " << k.repeat;
    }
    g_key_typed = 1;
    g_last_key = '3';
    g_key_repeat = 0;
    EXPECT_EQ(frame(), PLAY_LEVEL_WARP);
    EXPECT_EQ(g_level_warp, 123);
}

class FrozenFrame : public PlayDeviceFixture {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        win_timer_set_manual(true);
        timer_reset();
    }
    void TearDown() override
    {
        win_timer_set_manual(false);
        PlayDeviceFixture::TearDown();
    }
};

// Time passes and the screen is drawn in each round, so a timer still tied to play would show up
// as a changed value.
TEST_F(FrozenFrame, ChangesOnlyTheViewAndFreesTheCursor)
{
    g_camera_y = 3.0f;
    g_paddle.y = 3.9f;
    g_wall_timer = 50;
    g_wall_blink = 7;
    particle_add_kind4(2.0f, 0.5f, 3.5f, 0.0f, 0.0f);
    g_cursor_captured = 1;
    const int score = g_score;
    for (int i = 0; i < 5; ++i) {
        win_timer_advance(17000000);
        g_renderer.begin_frame();
        play_frozen_frame();
        g_renderer.end_frame();
    }
    EXPECT_EQ(g_particle_count, 1);
    EXPECT_EQ(g_wall_timer, 50);
    EXPECT_EQ(g_wall_blink, 7);
    EXPECT_EQ(g_cursor_captured, 0);
    EXPECT_EQ(g_score, score);
    EXPECT_FLOAT_EQ(g_camera_y, 3.0f);
}

} // namespace
