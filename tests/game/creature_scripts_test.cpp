// The guarded runner: the frame budget, faulting a script that spends its
// whole run budget, and putting back fields a script leaves non-finite.
#include "game/creature_scripts.h"
#include "game/enemies.h"
#include "game/enemy_host.h"
#include "game/creature_script_names.h"
#include "game/game_state.h"
#include "platform/win32/win_files.h"
#include "tests/game/creature_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Runs small compiled scripts through creature_script_run to check that one bad script cannot hang
// or corrupt play. Each test compiles script text with creature_program_compile against the enemy
// tables, then runs it on a slot of g_enemies with its own faulted flag. The runs draw on a shared
// frame budget, so it is reset before a test counts what is left. The return value tells whether
// the script was run at all, and faulted whether it used up its run budget.
const char* const ENDLESS = "void LOOP()\n{\nwhile (1 == 1)\n{\nTHIS.t = THIS.t + 1;\n}\n}\n";
// Adds a fixed step without DELTA_T, so one run from a zeroed enemy gives exactly 0.01.
const char* const SANE = "void LOOP()\n{\nTHIS.x = THIS.x + 0.01;\n}\n";

class CreatureRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        std::memset(g_enemies, 0, sizeof(Enemy) * 4);
        g_enemy_count = 4;
        creature_frame_budget_reset();
    }
    // The count is global, so it is put back to 0 to keep these four blank enemies out of later
    // tests.
    void TearDown() override { g_enemy_count = 0; }
};

TEST_F(CreatureRunner, EndlessScriptIsFaultedAfterOneRunAndTheSaneOneGoesOn)
{
    ScriptProgram endless, sane;
    ASSERT_TRUE(creature_program_compile(endless, ENDLESS, ENEMY_HOST_TABLE, ENEMY_THIS_TABLE));
    ASSERT_TRUE(creature_program_compile(sane, SANE, ENEMY_HOST_TABLE, ENEMY_THIS_TABLE));
    bool endless_faulted = false, sane_faulted = false;
    testing::internal::CaptureStderr();
    // The faulting run still returns true, because the script did run until its budget was gone.
    EXPECT_TRUE(creature_script_run(endless, true, endless_faulted, &g_enemies[0], 0, "endless.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              win_getcwd() + "/endless.txt: LOOP ran past 20000 statements in one run: the script is stopped until "
                             "it is loaded again\n");
    EXPECT_TRUE(endless_faulted);
    EXPECT_EQ(creature_frame_budget_left(), CREATURE_FRAME_BUDGET - CREATURE_RUN_BUDGET);
    // The loop adds to t with every pass, so an unchanged t after the second call proves that no
    // statement of the faulted script ran again.
    const float t = g_enemies[0].t;
    EXPECT_FALSE(creature_script_run(endless, true, endless_faulted, &g_enemies[0], 0, "endless.txt"));
    EXPECT_EQ(g_enemies[0].t, t);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(creature_script_run(sane, true, sane_faulted, &g_enemies[1], 1, "sane.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(sane_faulted);
    EXPECT_FLOAT_EQ(g_enemies[1].x, 0.01f);
    // The runner leaves g_this_enemy at the index it was given, here 1, and not at the 0 of the
    // earlier script.
    EXPECT_EQ(g_this_enemy, 1);
}

TEST_F(CreatureRunner, FrameBudgetIsSharedAndSkippedRunsSpendNothing)
{
    // Ten endless programs spend the frame; the eleventh gets nothing.
    ScriptProgram programs[11];
    bool faulted[11] = {};
    for (auto& p : programs)
        ASSERT_TRUE(creature_program_compile(p, ENDLESS, ENEMY_HOST_TABLE, ENEMY_THIS_TABLE));
    creature_frame_budget_reset();
    creature_script_run(programs[0], true, faulted[0], &g_enemies[0], 0, "buibui.txt");
    for (int i = 1; i < 10; ++i)
        creature_script_run(programs[i], true, faulted[i], &g_enemies[0], 0, "buibui.txt");
    EXPECT_EQ(creature_frame_budget_left(), 0);
    EXPECT_FALSE(creature_script_run(programs[10], true, faulted[10], &g_enemies[0], 0, "buibui.txt"));
    // A run refused for want of frame budget is not a fault, so the flag stays clear; a set flag
    // would keep the script stopped in later frames too.
    EXPECT_FALSE(faulted[10]);

    // Programs that are not bound spend nothing.
    creature_frame_budget_reset();
    for (int i = 0; i < 9; ++i)
        creature_script_run(programs[i], false, faulted[i], &g_enemies[0], 0, "buibui.txt");  // not bound: skipped
    EXPECT_EQ(creature_frame_budget_left(), CREATURE_FRAME_BUDGET);
}

TEST_F(CreatureRunner, NonFiniteFieldsArePutBackAndHostCopiesDropWrites)
{
    ScriptProgram program;
    bool faulted = false;
    ASSERT_TRUE(creature_program_compile(
        program, "void LOOP()\n{\nTHIS.x = sqrt(0 - 1);\nTHIS.y = 1.0 / 0.0;\nRAQUETTE.x = 5;\nDELTA_T = 9;\n}\n",
        ENEMY_HOST_TABLE, ENEMY_THIS_TABLE));
    g_enemies[2].x = 0.25f;
    g_enemies[2].y = 0.75f;
    g_paddle.x = 0.5f;
    g_delta_t = 1.0f;
    ASSERT_TRUE(creature_script_run(program, true, faulted, &g_enemies[2], 2, "buibui.txt"));
    EXPECT_EQ(g_enemies[2].x, 0.25f);
    // Only finiteness is required of the division by zero, whereas the square root of -1 must
    // bring back the exact old x.
    EXPECT_TRUE(std::isfinite(g_enemies[2].y));
    EXPECT_EQ(g_paddle.x, 0.5f);
    EXPECT_EQ(g_delta_t, 1.0f);
    EXPECT_FALSE(faulted);
}

}  // namespace
