/*
 * Follows falling capsules from the random drop to the effect on the player. capsule_roll turns a
 * series of draws into a code: 0 to 17 for a bonus, negative for a malus, 555 to 559 for a gem.
 * capsule_add puts it in the shared list unless a rule refuses it, and capsules_update moves the
 * list, removes what is caught or missed, and scores and applies a catch. The tests script the
 * draws or call bonus_apply directly, then read the global game state.
 */
#include "game/capsules.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/brick_instances.h"
#include "game/brick_types.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/play_state.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/game_test_support.h"

namespace {

std::vector<int> g_script;
size_t g_script_at = 0;
// Gives the scripted values in order and then 0 for good, so a script must list its values in the
// order the code draws them, and draws beyond its end still have a fixed result.
int scripted() { return g_script_at < g_script.size() ? g_script[g_script_at++] : 0; }

class Capsules : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Timers count frames, so the tests write them as seconds times this rate of 70.
        g_frame_rate = 70;
        g_paddle.x = 0.5f;
        g_paddle.y = 3.9f;
    }
    void script(std::vector<int> values)
    {
        g_script = std::move(values);
        // Reading starts over with each new script; an old position would skip its first values.
        g_script_at = 0;
        game_rand_set_source(scripted);
    }
};

TEST_F(Capsules, DropRuleGivesTheBonusCodeTable)
{
    std::map<int, int> counts;
    for (int draw = 0; draw < 40; ++draw) {
        // The list is emptied each time, because a capsule left at the same place would make
        // capsule_add refuse the next.
        g_capsule_count = 0;
        // A first draw of 0 leads straight to a bonus, and the second draw chooses which. Running
        // through 0 to 39 counts how many of the 40 draws fall to each code.
        script({0, draw});
        capsule_roll(0.5f, 1.0f);
        ASSERT_EQ(g_capsule_count, 1);
        ++counts[g_capsules[0].code];
    }
    for (int code = 0; code <= 17; ++code) {
        // The shares add up to the 40 draws: codes 0 and 17 have 1 each, codes 3, 4 and 7 have 4
        // each, and the other 13 have 2 each, so 2 + 12 + 26 = 40.
        const int expected = code == 0 || code == 17 ? 1 : code == 3 || code == 4 || code == 7 ? 4 : 2;
        EXPECT_EQ(counts[code], expected) << code;
    }
    for (int draw = 0; draw < 13; ++draw) {
        g_capsule_count = 0;
        // A first draw of 99 misses the bonus and 7 still chooses a malus. The 13 values of the
        // third draw give the codes -2 to -14.
        script({99, 7, draw});
        capsule_roll(0.5f, 1.0f);
        EXPECT_EQ(g_capsules[0].code, -draw - 2);
    }
    g_capsule_count = 0;
    // With 8 the malus is missed too. A third draw of 39 is the last that gives a gem, 40 gives
    // nothing, and the fourth draw picks the gem: 555 + 4 = 559.
    script({99, 8, 39, 4});
    capsule_roll(0.5f, 1.0f);
    EXPECT_EQ(g_capsules[0].code, 559);
    g_capsule_count = 0;
    script({99, 8, 40});
    capsule_roll(0.5f, 1.0f);
    EXPECT_EQ(g_capsule_count, 0);
}

TEST_F(Capsules, DropChanceByLevel)
{
    const std::pair<int, int> table[] = {{1, 40}, {8, 32}, {15, 18}, {16, 10}, {200, 10}};
    for (auto [level, chance] : table) {
        g_drop_level = level;
        EXPECT_EQ(capsule_drop_chance(), chance) << level;
    }
}

TEST_F(Capsules, AddRefusals)
{
    struct Case {
        float x;
        bool accepted;
    };
    // Both borders, 0.1 and 0.9, belong to the accepted range.
    for (Case c : {Case{0.0999f, false}, Case{0.1f, true}, Case{0.9f, true}, Case{0.9000001f, false}}) {
        g_capsule_count = 0;
        EXPECT_EQ(capsule_add(1, c.x, 1.0f, 0.01f), c.accepted) << c.x;
    }
    g_capsule_count = 0;
    ASSERT_TRUE(capsule_add(1, 0.3f, 1.0f, 0.01f));
    // A capsule is refused only when it is near another in both directions: closer than 0.15 in x
    // and closer than 0.1 in y. At exactly 0.15 beside the first, the next one is accepted.
    EXPECT_FALSE(capsule_add(1, 0.3f + 0.1499f, 1.1f - 0.0001f, 0.01f));
    EXPECT_TRUE(capsule_add(1, 0.3f + 0.15f, 1.0f, 0.01f));
    // Setting the count makes the list look full but for one place, so one more capsule fits and
    // the next is refused.
    g_capsule_count = CAPSULE_CAPACITY - 1;
    EXPECT_TRUE(capsule_add(1, 0.8f, 3.0f, 0.01f));
    EXPECT_FALSE(capsule_add(1, 0.1f, 0.0f, 0.01f));
    EXPECT_EQ(g_capsule_count, CAPSULE_CAPACITY);
}

TEST_F(Capsules, CatchWindowIsStrict)
{
    // Paddle at x 0.5, top 3.9, target width 1: x within (0.44, 0.56), y within (3.9 - 1/60, 3.9 + 1/15).
    struct Case {
        float x, y;
        bool caught;
    };
    const Case cases[] = {{0.5f, 3.9f, true}, {0.4401f, 3.9f, true}, {0.4399f, 3.9f, false}, {0.5599f, 3.9f, true},
                          {0.5601f, 3.9f, false}, {0.5f, 3.8832f, false}, {0.5f, 3.8835f, true},
                          {0.5f, 3.9665f, true}, {0.5f, 3.9668f, false}};
    for (const Case& c : cases) {
        g_capsule_count = 0;
        g_pending_points = 0;
        // With speed 0 the capsule stays where it is put, so the update tests exactly this
        // position. One that is not caught stays in the list, as it counts as missed only much
        // further down.
        capsule_add(17, c.x, c.y, 0.0f);
        capsules_update(1.0f);
        EXPECT_EQ(g_capsule_count == 0, c.caught) << c.x << ' ' << c.y;
    }
}

TEST_F(Capsules, CaughtBonusScoresBeforeItApplies)
{
    capsule_add(17, 0.5f, 3.9f, 0.0f);
    capsules_update(1.0f);
    // Code 17 doubles the multiplier, but its own 250 points are booked before that; the other
    // order would give 500.
    EXPECT_EQ(g_pending_points, 250);
    EXPECT_EQ(g_score_multiplier, 2);
    EXPECT_EQ(g_multiplier_timer, 140);
    EXPECT_EQ(g_multiplier_start, 140);
}

TEST_F(Capsules, GemsAndTheFiveGemReward)
{
    g_score_multiplier = 3;
    g_lives = 2;
    g_run_out = 50;
    // Gem codes count from 555, so 556 sets flag 1. Catching the same gem twice scores 500 both
    // times but leaves the flag at 1.
    capsule_add(556, 0.5f, 3.9f, 0.0f);
    capsules_update(1.0f);
    capsule_add(556, 0.5f, 3.9f, 0.0f);
    capsules_update(1.0f);
    EXPECT_EQ(g_pending_points, 1000);
    EXPECT_EQ(g_gems[1], 1);
    EXPECT_EQ(g_gems[0] + g_gems[2] + g_gems[3] + g_gems[4], 0);
    for (int gem : {555, 557, 558, 559}) {
        capsule_add(gem, 0.5f, 3.9f, 0.0f);
        capsules_update(1.0f);
    }
    // Six gems at 500 make 3000, untouched by the multiplier of 3. The fifth different gem adds
    // 50000, a life and the level jump, and clears the flags for a new set.
    EXPECT_EQ(g_pending_points, 3000 + 50000);
    EXPECT_EQ(g_level_jump, 5);
    EXPECT_EQ(g_run_out, 0);
    EXPECT_EQ(g_lives, 3);
    for (int flag : g_gems) EXPECT_EQ(flag, 0);
}

TEST_F(Capsules, MissedCapsuleIsRemoved)
{
    // One step takes this capsule to 3.9 + 1/3 + 0.005, just past the limit of 1/3 below the
    // paddle. The other one then moves up into slot 0.
    capsule_add(1, 0.2f, 3.9f + 1.0f / 3.0f - 0.005f, 0.01f);
    capsule_add(1, 0.8f, 3.0f, 0.01f);
    capsules_update(1.0f);
    ASSERT_EQ(g_capsule_count, 1);
    EXPECT_FLOAT_EQ(g_capsules[0].x, 0.8f);
    EXPECT_FLOAT_EQ(g_capsules[0].y, 3.01f);
    EXPECT_FLOAT_EQ(g_capsules[0].spin, 2.0f);
}

// Effects are repeated beyond their limits on purpose: ball size stays at 5, paddle width between
// 0.5 and 3, gun level at 5 and the balls at BALL_CAPACITY.
TEST_F(Capsules, BonusAndMalusTable)
{
    g_ball_count = 1;
    g_balls[0].size = 5;
    g_balls[0].damage = 1;
    bonus_apply(1, 6);
    EXPECT_EQ(g_balls[0].size, 5);
    bonus_apply(1, 1);
    EXPECT_EQ(g_balls[0].kind, 2);
    EXPECT_EQ(g_balls[0].damage, 1000);
    for (int i = 0; i < 5; ++i) bonus_apply(1, 7);
    EXPECT_FLOAT_EQ(g_paddle.target_width, 3.0f);
    for (int malus = 2; malus <= 4; ++malus)
        for (int i = 0; i < 5; ++i) bonus_apply(2, malus);
    EXPECT_FLOAT_EQ(g_paddle.target_width, 0.5f);
    for (int i = 0; i < 20; ++i) bonus_apply(1, 4);
    EXPECT_EQ(g_ball_count, BALL_CAPACITY);
    EXPECT_EQ(g_balls[1].launch_timer, 20 * 70);
    for (int i = 0; i < 7; ++i) bonus_apply(1, 3);
    EXPECT_EQ(g_gun_level, 5);
    bonus_apply(2, 5);
    EXPECT_EQ(g_freeze_timer, 6 * 70);
    bonus_apply(2, 9);
    EXPECT_EQ(g_invert_timer, 12 * 70);
    bonus_apply(2, 10);
    EXPECT_EQ(g_energy, 0.0f);
    bonus_apply(1, 13);
    EXPECT_EQ(g_wall_timer, 30 * 70);
    EXPECT_FLOAT_EQ(g_wall.y, 4.0f);
    // Nothing is checked after these three calls; it is enough that they return.
    bonus_apply(3, 1);
    bonus_apply(1, 18);
    bonus_apply(2, 14);
}

TEST_F(Capsules, EnergyBonusFillsThenStartsTheWave)
{
    g_energy = 95.0f;
    // From 95 the bonus only fills up to 100. The wave needs energy that is already full, so it
    // takes the second call to start it.
    bonus_apply(1, 15);
    EXPECT_EQ(g_energy, 100.0f);
    EXPECT_EQ(g_wave_timer, 0.0f);
    g_paddle.y_offset = -0.1f;
    bonus_apply(1, 15);
    EXPECT_EQ(g_wave_timer, 70.0f);
    EXPECT_EQ(g_wave_start, 70);
    EXPECT_FLOAT_EQ(g_wave_x, 0.5f);
    // The wave starts at the paddle as drawn, offset included: 3.9 - 0.1 + 0.01 = 3.81.
    EXPECT_FLOAT_EQ(g_wave_y, 3.81f);
}

TEST_F(Capsules, BrickRowUnderTheLowestBrick)
{
    set_type_footprint(4, 1, 1);
    set_type_footprint(6, 1, 1);
    EXPECT_EQ(grid_lowest_brick_row(), 0);
    const uint32_t high = put_brick(6, 30, 50, 3);  // outside columns 0..19: not counted
    put_brick(6, 3, 10, 3);
    // With the counter back at 0, the new row has to find serials above those already in the grid,
    // or two bricks would share one.
    g_next_serial = 0;  // whatever the editor left
    // One draw decides for each of the 20 columns, and a value above 50 places a brick. The lowest
    // counted brick is in row 10, so the row goes to 11.
    script(std::vector<int>(20, 99));
    bonus_apply(2, 13);
    for (int column = 0; column < 20; ++column) {
        const BrickCell& cell = cell_at(g_level, column, 11);
        ASSERT_NE(cell.id, BRICK_CELL_EMPTY) << column;
        const uint32_t serial = brick_id_serial(cell.id);
        EXPECT_GT(serial, high);
        EXPECT_EQ(cell.hits, 1);
        EXPECT_EQ(cell_at(g_level_original, column, 11).id, cell.id);
        ASSERT_NE(brick_instance_of(serial), nullptr);
        EXPECT_EQ(brick_instance_of(serial)->row, 11);
        for (int other = 0; other < column; ++other)
            EXPECT_NE(cell_at(g_level, other, 11).id, cell.id);
    }
    // Draws of 50 or less place nothing; a brick in row 119 leaves no row.
    script(std::vector<int>(20, 50));
    bonus_apply(2, 13);
    EXPECT_EQ(cell_at(g_level, 0, 12).id, BRICK_CELL_EMPTY);
    put_brick(6, 0, 119, 3);
    script(std::vector<int>(20, 99));
    bonus_apply(2, 13);
    // The result is the row under the lowest brick, so a brick in row 119 gives 120, which is
    // outside the grid.
    EXPECT_EQ(grid_lowest_brick_row(), 120);
}

TEST_F(Capsules, FireWallClearsTheLeftHalfAndKeepsSerials)
{
    set_type_footprint(6, 1, 1);
    g_paddle.y = 2.0f;
    // Paddle row: (int)((2.0 - 0.116666675) x 29.999998) = 56.
    const uint32_t above = put_brick(6, 4, 55, 3);
    const uint32_t cleared = put_brick(6, 4, 56, 3);
    const uint32_t kept = put_brick(6, 25, 80, 3);
    brick_instances_build();
    bonus_apply(1, 14);
    EXPECT_EQ(g_firewall_timer, 30 * 70);
    EXPECT_NE(cell_at(g_level, 4, 55).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level, 4, 56).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(brick_instance_of(cleared), nullptr);
    // The bricks that remain keep their serials, so an instance can still be found by the serial
    // it had before the wall.
    EXPECT_EQ(brick_id_serial(cell_at(g_level, 25, 80).id), kept);
    EXPECT_EQ(brick_id_serial(cell_at(g_level, 4, 55).id), above);
    ASSERT_NE(brick_instance_of(kept), nullptr);
    EXPECT_EQ(brick_instance_of(kept)->row, 80);
}

} // namespace
