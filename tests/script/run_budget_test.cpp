// The statement budget a caller sets for each top-level run, and what the
// last run reports back: statements used and whether it was cut.
#include "script/script_program.h"
#include "tests/script/script_test_support.h"

#include <gtest/gtest.h>

namespace {

// The budget outlives a single test, so it is put back after each one, even when an assertion
// ended the test early.
class RunBudget : public ::testing::Test {
protected:
    void TearDown() override { script_set_run_budget(SCRIPT_RUN_BUDGET); }
};

TEST_F(RunBudget, EndlessLoopStopsAtTheBudgetAndIsReportedCut)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nvoid LOOP()\n{\nwhile (1 == 1)\n{\nr = r + 1;\n}\n}\n"));
    script_set_run_budget(500);
    TestCreature creature;
    program.loop->run(&creature);
    EXPECT_EQ(script_last_run_steps(), 500);
    EXPECT_TRUE(script_last_run_cut());
    // The loop's own statements use budget too, so r stays below 500. The lower bound allows just
    // under five statements per turn without fixing the exact cost.
    EXPECT_LT(global_int(program, "r"), 500);
    EXPECT_GT(global_int(program, "r"), 100);
}

TEST_F(RunBudget, ShortRunCountsItsStatementsIncludingCallsAndIsNotCut)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nvoid g()\n{\nr = r + 1;\n}\nvoid LOOP()\n{\ng();\ng();\nr = r + 1;\n}\n"));
    script_set_run_budget(500);
    TestCreature creature;
    program.loop->run(&creature);
    EXPECT_FALSE(script_last_run_cut());
    // The three additions alone make at least 3 steps, two of them inside g. The upper bound
    // leaves room for calls and other counted statements.
    EXPECT_GE(script_last_run_steps(), 3);
    EXPECT_LT(script_last_run_steps(), 20);
    EXPECT_EQ(global_int(program, "r"), 3);
}

TEST_F(RunBudget, RecursionPastTheDepthLimitIsReportedCut)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nvoid g()\n{\ng();\n}\nvoid LOOP()\n{\ng();\nr = 1;\n}\n"));
    TestCreature creature;
    program.loop->run(&creature);
    // No budget is set here: the depth limit alone ends the run, and it is reported through the
    // same flag. LOOP does not resume, so r stays 0.
    EXPECT_TRUE(script_last_run_cut());
    EXPECT_EQ(global_int(program, "r"), 0);
}

TEST_F(RunBudget, BudgetIsClampedToOneAndTheLibraryLimit)
{
    ScriptProgram program;
    ASSERT_TRUE(load_script(&program, "int r;\nvoid LOOP()\n{\nwhile (1 == 1)\n{\nr = r + 1;\n}\n}\n"));
    TestCreature creature;
    // The loop is endless, so the step count equals the budget in force: 0 is raised to 1, and 5
    // above the limit is lowered to the limit. The count starts afresh with each run.
    script_set_run_budget(0);
    program.loop->run(&creature);
    EXPECT_EQ(script_last_run_steps(), 1);
    script_set_run_budget(SCRIPT_RUN_BUDGET + 5);
    program.loop->run(&creature);
    EXPECT_EQ(script_last_run_steps(), SCRIPT_RUN_BUDGET);
}

}  // namespace
