// A writer killed at any moment leaves the old file or the new one whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "game/high_scores.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

using AtomicReplace = PlayerFilesFixture;

constexpr int ROUNDS = 200;

// Forks a child that calls write(round) with round 0, 1, 0, ... forever and
// kills it after 0-2 ms, ROUNDS times; after each kill the file must be one
// of the two contents.
void kill_while_writing(const std::string& path, const std::function<void(int)>& write,
                        const std::string& first, const std::string& second)
{
    write(0);
    std::mt19937 random(1234);
    for (int round = 0; round < ROUNDS; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; n++) write(n & 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2001));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string contents = file_bytes(path);
        ASSERT_TRUE(contents == first || contents == second) << "round " << round << ": " << contents.size();
    }
}

TEST_F(AtomicReplace, KilledScoreWriterLeavesAWholeTable)
{
    g_highscores_path = scratch_.path() + "/highscores.dat";
    std::string tables[2];
    for (int n : {0, 1}) {
        highscores_reset();
        highscores_insert(n, 6000000 + n, "WHOLE");
        highscores_save();
        tables[n] = file_bytes(g_highscores_path);
    }
    ASSERT_EQ(tables[0].size(), HIGH_SCORE_FILE_BYTES);
    kill_while_writing(g_highscores_path, [](int n) {
        highscores_reset();
        highscores_insert(n, 6000000 + n, "WHOLE");
        highscores_save();
    }, tables[0], tables[1]);
}

TEST_F(AtomicReplace, KilledSettingsWriterLeavesAWholeFile)
{
    g_config_path = scratch_.path() + "/config.txt";
    std::string files[2];
    for (int n : {0, 1}) {
        g_setting_volume = n;
        config_write();
        files[n] = file_bytes(g_config_path);
    }
    kill_while_writing(g_config_path, [](int n) {
        g_setting_volume = n;
        config_write();
    }, files[0], files[1]);
}

TEST_F(AtomicReplace, FailedWriteLeavesNoTemporaryFile)
{
    // A folder in the file's place refuses the rename, even to root.
    scratch_.write("saves/config.txt/keep", "kept");
    g_config_path = scratch_.path() + "/saves/config.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(config_write(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("config.txt"), std::string::npos);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path() + "/saves")) {
        EXPECT_EQ(entry.path().filename(), "config.txt");
        entries++;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(file_bytes(scratch_.path() + "/saves/config.txt/keep"), "kept");
}

}  // namespace
