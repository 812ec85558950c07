// Play driven by random input at random frame factors keeps its invariants.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "game/brick_types.h"
#include "game/capsules.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/particles.h"
#include "game/play_frame.h"
#include "game/thunder.h"
#include "platform/win32/win_timer.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/game_test_support.h"

namespace {

class RandomPlay : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        set_type_footprint(6, 1, 1);
        win_timer_set_manual(true);
        timer_reset();
    }
    void TearDown() override
    {
        win_timer_set_manual(false);
        g_left_click = g_right_click = g_key_typed = 0;
        GameTest::TearDown();
    }

    // 1- and 2-hit bricks in rows 30..100 with unbreakable pegs.
    static void bands()
    {
        // Every second row is filled, so gaps stay open between the bands. Columns 3, 10, 17 and
        // so on hold the pegs; in the others row 30 gets 2 hits, row 32 gets 1, and so on in turn.
        for (int row = 30; row <= 100; row += 2)
            for (int column = 0; column < GRID_COLUMNS; ++column)
                put_brick(6, column, row, column % 7 == 3 ? 20000 : 1 + (row / 2) % 2);
    }

    static bool standing_brick_at(float x, float y)
    {
        // The field has 40 columns and 30 rows to a unit, so (0.5, 1.0) lies in column 20, row 30.
        // Positions outside the grid count as free.
        const int c = static_cast<int>(x * 40.0f), r = static_cast<int>(y * 30.0f);
        if (!grid_inside(c, r)) return false;
        const BrickCell& cell = g_level.cells[grid_index(c, r)];
        // A broken brick can keep its id, so the hits have to be checked as well.
        return cell.id != BRICK_CELL_EMPTY && cell.hits > 0;
    }
};

TEST_F(RandomPlay, InvariantsHoldAtEveryFactor)
{
    // Fixed seeds make a failure repeatable, and the messages name the seed and frame. Another
    // standard library may draw other values from the same seed.
    for (uint32_t seed : {1u, 2u, 3u}) {
        game_state_reset_all();
        SetUp();
        bands();
        g_ball_speed = 0.012f;
        g_ball_speed_max = 0.024f;
        // Plenty of lives, so that random play does not end the game before the 1000 frames
        // required below.
        g_lives = 50;
        g_level_first_frame = 1;
        std::mt19937 random(seed);
        // From 1 ms up to 340 ms a frame, well past the factor of 7 at which the frame logic cuts
        // off.
        std::uniform_real_distribution<float> factor(1.0f / 17.0f, 20.0f);
        // Both ends are included. Starting at 1 and 2 leaves out bonus code 0 and malus code 1,
        // which would end the level.
        std::uniform_int_distribution<int> offset(-300, 300), percent(0, 99), bonus(1, 17), malus(2, 12);  // no level jump
        int last_score = 0;
        int frame = 0;
        for (; frame < 1500; ++frame) {
            g_mouse_x = 320 + offset(random);
            g_mouse_y = 240 + offset(random) / 2;
            g_left_click = percent(random) < 10 ? 1 : 0;
            g_right_click = percent(random) < 5 ? 1 : 0;
            if (percent(random) < 3) bonus_apply(1, bonus(random));
            if (percent(random) < 1) bonus_apply(2, malus(random));
            bool inside_before[BALL_CAPACITY];
            // Taken before the frame because a ball that already overlaps a standing brick may
            // still be inside it afterwards.
            for (int i = 0; i < g_ball_count; ++i) inside_before[i] = standing_brick_at(g_balls[i].x, g_balls[i].y);
            const int before = g_ball_count;
            win_timer_advance(static_cast<int64_t>(std::llround(factor(random) * 17.0e6)));
            int result = play_frame_logic_first();
            if (result == PLAY_CONTINUE) result = play_frame_logic_second();

            ASSERT_LE(g_ball_count, BALL_CAPACITY);
            ASSERT_LE(g_particle_count, PARTICLE_CAPACITY);
            ASSERT_LE(g_capsule_count, CAPSULE_CAPACITY);
            ASSERT_LE(g_missile_count, MISSILE_CAPACITY);
            ASSERT_LE(g_brick_break_count, BRICK_BREAK_CAPACITY);
            ASSERT_LE(g_thunderbolt_count, THUNDERBOLT_CAPACITY);
            ASSERT_TRUE(std::isfinite(g_paddle.x) && std::isfinite(g_paddle.y) && std::isfinite(g_camera_y));
            for (int i = 0; i < g_ball_count; ++i) {
                const Ball& b = g_balls[i];
                ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.vx) && std::isfinite(b.vy))
                    << seed << ' ' << frame;
                ASSERT_GE(b.x, 0.01f) << seed << ' ' << frame;
                ASSERT_LE(b.x, 0.99f) << seed << ' ' << frame;
                ASSERT_GE(b.y, 0.0f) << seed << ' ' << frame;
                ASSERT_LE(b.y, 4.1f) << seed << ' ' << frame;
                // Slot i can be compared with its earlier state only while the number of balls is
                // unchanged, since a lost or added ball may shift the others. Kinds other than 1
                // and 3 are not held to this rule.
                if ((b.kind == 1 || b.kind == 3) && i < before && g_ball_count == before && !inside_before[i]) {
                    ASSERT_FALSE(standing_brick_at(b.x, b.y)) << seed << ' ' << frame << ' ' << i;
                }
            }
            for (int i = 0; i < g_particle_count; ++i)
                ASSERT_TRUE(std::isfinite(g_particles[i].x) && std::isfinite(g_particles[i].y));
            ASSERT_GE(g_energy, 0.0f);
            ASSERT_LE(g_energy, 100.0f);
            // -1 is the count after the last life is lost, when the game is over.
            ASSERT_GE(g_lives, -1);
            ASSERT_GE(g_score, last_score);
            last_score = g_score;
            // Leaving after the checks means that the frame which ends play is tested too.
            if (result != PLAY_CONTINUE) break;
        }
        // The loop must have lasted long enough to mean something; a run that ended in its first
        // frames would otherwise pass.
        EXPECT_GE(frame, 1000) << seed;
        EXPECT_GT(g_score, 0) << seed;
    }
}

} // namespace
