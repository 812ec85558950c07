/*
 * Checks that a replayed level is repeatable: one ReplayConfig must end at the same frame with the
 * same hash, whether it is run twice in one process or again by the separate replay tool. The
 * tests first write level assets into a scratch folder for the replay to load. Game state lives in
 * globals, so the fixture clears it around each test, and a further replay in the same process
 * needs main_description_reset before it.
 */
#include "tools/game_sim/replay.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "game/background_set.h"
#include "game/bricks.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/play_frame.h"
#include "tests/game/level_asset_fixture.h"
#include "tests/game/play_device_fixture.h"

namespace {

class LevelReplay : public PlayDeviceFixture {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        main_description_reset();
    }
    void TearDown() override
    {
        level_assets_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        PlayDeviceFixture::TearDown();
    }

    static ReplayConfig config()
    {
        ReplayConfig c;
        c.level_file = LEVEL_FILE_NAME;
        c.level_folder = LEVEL_FOLDER;
        c.seed = 7;
        c.frames = 400;
        c.factors = {1.0f, 2.0f, 0.5f};
        c.autopilot = true;
        c.every = 50;
        return c;
    }
};

TEST_F(LevelReplay, SameSeedAndScheduleReplayTheSameTrace)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    const ReplayOutcome first = replay_level(config());
    ASSERT_TRUE(first.loaded);
    main_description_reset();
    const ReplayOutcome second = replay_level(config());
    ASSERT_TRUE(second.loaded);
    EXPECT_EQ(first.frame, second.frame);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.lines, second.lines);
    // A replay that stopped at once would also match itself, so it must have run past frame 100 of
    // the 400 asked for.
    EXPECT_GT(first.frame, 100);

    ReplayConfig with_sound = config();
    with_sound.sound = true;
    main_description_reset();
    EXPECT_EQ(replay_level(with_sound).hash, first.hash);  // sounds change nothing of play

    ReplayConfig other = config();
    other.factors = {1.0f};
    main_description_reset();
    const ReplayOutcome third = replay_level(other);
    EXPECT_NE(third.hash, first.hash);
}

TEST_F(LevelReplay, ToolInItsOwnProcessFindsTheSameHash)
{
    LevelFixtureFolder folder;
    write_level_assets(folder);
    ReplayConfig c = config();
    c.frames = 120;
    const ReplayOutcome here = replay_level(c);
    ASSERT_TRUE(here.loaded);
    // The flags spell out config() by hand (seed 7, factors 1, 2 and 0.5, autopilot) with the 120
    // frames set above; a change there must be made here too.
    const std::string command = std::string(GAME_REPLAY_PATH) + " " + folder.path() + " " + LEVEL_FOLDER +
                                LEVEL_FILE_NAME + " --seed 7 --frames 120 --factors 1,2,0.5 --autopilot 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    uint64_t hash = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "hash %" SCNx64, &hash) == 1) found = true;
    // The loop has read to the end of the output by now; a status of 0 means that the tool exited
    // with code 0.
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(hash, here.hash);
}

} // namespace
