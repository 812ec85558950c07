/*
 * Checks how a running level counter turns into a level file number, and how the file for a number
 * is found on disk. Both depend on globals, the bonus file count and the level folder, which are
 * put back afterwards.
 */
#include "game/level_progression.h"

#include <gtest/gtest.h>

#include "tests/platform/win32/scratch_folder.h"

namespace {

class LevelProgression : public ::testing::Test {
protected:
    void TearDown() override { g_bonus_file_count = 1; }
    ScratchFolder scratch_;
};

TEST_F(LevelProgression, CountersMapToOrdinaryAndBonusFiles)
{
    const int counters[] = {0, 1, 4, 5, 6, 10, 11, 14, 15, 16, 299};
    // Every fifth counter is a bonus level; the others skip those, as in 299 - 59 = 240. Counts of
    // 0 and -2 act like 1.
    const int files[] = {0, 1, 4, -1, 5, -1, 9, 12, -1, 13, 240};
    for (int bonus_files : {1, 0, -2}) {
        g_bonus_file_count = bonus_files;
        for (size_t i = 0; i < std::size(counters); i++)
            EXPECT_EQ(level_counter_to_file(counters[i]), files[i]) << counters[i] << " with B " << bonus_files;
    }
    g_bonus_file_count = 3;
    // Bonus file b is returned as -1 - b, with b = (counter / 5) mod 3.
    EXPECT_EQ(level_counter_to_file(5), -1 - 1);
    EXPECT_EQ(level_counter_to_file(10), -1 - 2);
    EXPECT_EQ(level_counter_to_file(15), -1 - 0);
    EXPECT_EQ(level_counter_to_file(20), -1 - 1);
}

TEST_F(LevelProgression, FilesAreFoundByEitherNameAndAnyCase)
{
    g_level_dir = scratch_.path() + "/levels/";
    std::string name;
    scratch_.write("levels/level3.niv", "x");
    EXPECT_EQ(level_file_find(3, name), 1);
    EXPECT_EQ(name, "level3.niv");
    // With both names present, this one wins.
    scratch_.write("levels/niveau3.niv", "x");
    EXPECT_EQ(level_file_find(3, name), 1);
    EXPECT_EQ(name, "niveau3.niv");
    EXPECT_EQ(level_file_find(4, name), 0);
    EXPECT_EQ(name, "level4.niv");
    scratch_.write("levels/LEVEL7.NIV", "x");
    EXPECT_EQ(level_file_find(7, name), 1);
    scratch_.write("levels/bonus2.niv", "x");
    EXPECT_EQ(level_file_find_bonus(2, name), 1);
    EXPECT_EQ(name, "bonus2.niv");
    EXPECT_EQ(level_file_find_bonus(0, name), 0);
    g_level_dir = "data/";
}

}  // namespace
