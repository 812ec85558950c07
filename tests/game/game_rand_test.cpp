/*
 * Checks the game's random numbers against a generator worked out step by step in the test, and
 * checks that a scripted source can stand in for it. The generator's state is global, so the cases
 * seed it again to replay a sequence, and the fixture resets it around each case.
 */
#include "game/game_rand.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/game_state.h"

namespace {

class GameRandTest : public ::testing::Test {
protected:
    void SetUp() override { game_state_reset_all(); }
    void TearDown() override { game_state_reset_all(); }
};

std::vector<int> draw(int n)
{
    std::vector<int> values;
    for (int i = 0; i < n; i++) values.push_back(game_rand());
    return values;
}

int scripted_index = 0;
int scripted() { return 1000 + scripted_index++; }

TEST_F(GameRandTest, SameSeedSameValuesWithinRange)
{
    game_rand_seed(12345);
    const std::vector<int> first = draw(1000);
    game_rand_seed(12345);
    EXPECT_EQ(draw(1000), first);
    for (int v : first) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, GAME_RAND_MAX);
    }
}

TEST_F(GameRandTest, FreshStartEqualsSeedOneAndFollowsTheGenerator)
{
    EXPECT_EQ(game_rand_state(), 1u);
    const std::vector<int> fresh = draw(3);
    uint32_t state = 1;
    for (int v : fresh) {
        // From state 1 the first step gives 1103527590, whose upper bits make the value 16838.
        state = state * 1103515245u + 12345u;
        EXPECT_EQ(v, static_cast<int>((state >> 16) & 0x7FFF));
    }
    EXPECT_EQ(game_rand_state(), state);
}

TEST_F(GameRandTest, ModOfZeroOrLessTakesOneDrawAndGivesZero)
{
    for (int n : {0, -5}) {
        // The state is saved and seeded back, so one plain draw and one game_rand_mod start alike
        // and must end in the same state.
        const uint32_t before = game_rand_state();
        EXPECT_EQ(game_rand_mod(n), 0);
        game_rand_seed(before);
        game_rand();
        const uint32_t after_one = game_rand_state();
        game_rand_seed(before);
        game_rand_mod(n);
        EXPECT_EQ(game_rand_state(), after_one);
    }
    game_rand_seed(9);
    const int value = game_rand();
    game_rand_seed(9);
    EXPECT_EQ(game_rand_mod(7), value % 7);
}

TEST_F(GameRandTest, ScriptedSourceIsUsedAndTheGeneratorResumes)
{
    game_rand_seed(77);
    const int expected_next = game_rand();
    game_rand_seed(77);

    scripted_index = 0;
    game_rand_set_source(scripted);
    EXPECT_EQ(game_rand(), 1000);
    EXPECT_EQ(game_rand_mod(7), 1001 % 7);
    // Scripted draws leave the generator's state alone, so after the source is removed it goes on
    // with the first value of seed 77.
    EXPECT_EQ(game_rand_state(), 77u);
    game_rand_set_source(nullptr);
    EXPECT_EQ(game_rand(), expected_next);
}

}  // namespace
