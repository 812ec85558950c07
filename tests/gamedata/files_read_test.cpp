// Every file of the generated set is read by the game at least once: the
// runs of files_read_run (the front end, and the levels in parts) listed the
// files they read; a file of the set in none of the lists is misnamed or
// left over. Files only the install or people use are left out.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/gamedata/files_read_rules.h"

namespace fs = std::filesystem;

TEST(EveryFileRead, EachGeneratedFileIsReadByTheGame)
{
    std::set<std::string> read;
    for (const char* list_name : {"front_end.txt", "levels_1.txt", "levels_2.txt"}) {
        std::ifstream list(fs::path(FILES_READ_LISTS) / list_name);
        ASSERT_TRUE(list) << list_name << " is missing: its run failed or did not run";
        for (std::string line; std::getline(list, line);) read.insert(line);
    }
    const fs::path set = fs::canonical(GAME_DATA_SET_DIR);
    int files = 0;
    for (const char* folder : files_read::PROGRAM_FOLDERS)
        for (const auto& entry : fs::recursive_directory_iterator(set / folder)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = entry.path().lexically_relative(set);
            if (files_read::not_for_the_program(relative)) continue;
            ++files;
            EXPECT_TRUE(read.count(entry.path().string())) << "never read: " << relative.string();
        }
    EXPECT_GT(files, 300);
}
