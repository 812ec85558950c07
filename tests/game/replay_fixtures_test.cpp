// Replays of small levels made from text maps, each replayed twice and
// compared with its stored trace under tests/game/traces. A change that
// alters play regenerates the traces on purpose: run these tests with
// GAME_STORE_TRACES=1 and commit the new files, saying why.
//
// Software GL under the sanitizers costs far more per drawn frame than play's
// logic, and the trace does not depend on which frames are drawn: the first
// replay runs the whole length drawing every tenth frame and is compared,
// frame by frame, with the stored trace (recorded with every frame drawn); the
// second replays a prefix in the same process drawing every seventh frame
// (other frames than the first's), and must match the first frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/background_set.h"
#include "game/bricks.h"
#include "game/game_state.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "tests/game/level_asset_fixture.h"
#include "tests/game/play_device_fixture.h"
#include "tools/game_sim/replay.h"
#include "tools/game_sim/stored_trace.h"
#include "tools/writers/level_writer.h"

namespace {

// 1-hit (a) and 2-hit (b) bricks in rows 30-100 with unbreakable pegs (u).
const char* const BANDS_MAP = "brick a 0 1\n"
                              "brick b 0 2\n"
                              "brick u 0 6000\n"
                              "rows 30-49 aaaaaaaaaaaaaaaaaaaa\n"
                              "rows 50-59 bbbbbbbbbbbbbbbbbbbb\n"
                              "row 60 u...u...u...u...u...\n"
                              "rows 61-80 abababababababababab\n"
                              "row 81 ..u...u...u...u...u.\n"
                              "rows 82-100 aaaaaaaaaaaaaaaaaaaa\n";

constexpr int DRAW_EVERY = 10;
constexpr int SECOND_DRAW_EVERY = 7;
constexpr int SECOND_PREFIX = 600;

struct ReplayCase {
    const char* name;
    const char* map;
    uint32_t seed;
    std::vector<float> factors;
    int frames;
    bool bonus;
    const char* script;
    int result;  // at the end of the replay
    int warp;    // the level the hidden keys chose, 0 when none
};

const ReplayCase CASES[] = {
    {"empty", "", 1, {1.0f}, 800, false, "", 1, 0},
    {"bands", BANDS_MAP, 7, {1.0f, 2.0f, 0.5f}, 3000, false, "", 0, 0},
    {"bonus_level", "brick a 0 1\nrows 2-6 aaaaaaaaaaaaaaaaaaaa\n", 3, {1.0f}, 800, true, "", 1, 0},
    {"keys", BANDS_MAP, 7, {1.0f, 2.0f, 0.5f}, 500, false,
     "200 pause 60\n400 key W\n401 key Q\n402 key Z\n403 key 0\n404 key 1\n405 key 2\n", -2, 12},
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplayFixtures : public PlayDeviceFixture, public ::testing::WithParamInterface<ReplayCase> {
protected:
    void TearDown() override
    {
        level_assets_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        PlayDeviceFixture::TearDown();
    }

    ReplayOutcome replay(const ReplayConfig& config)
    {
        main_description_reset();
        main_description_read();
        return replay_level(config);
    }
};

TEST_P(ReplayFixtures, ReplaysTwiceAlikeAndMatchTheStoredTrace)
{
    const ReplayCase& c = GetParam();
    LevelFixtureFolder folder;
    write_level_assets(folder);
    LevelWriter level;
    std::string error;
    ASSERT_TRUE(level.parse_layout(c.map, error)) << error;
    ASSERT_TRUE(level.write(folder.path() + "/" + LEVEL_FOLDER + LEVEL_FILE_NAME));

    ReplayConfig config;
    config.level_file = LEVEL_FILE_NAME;
    config.level_folder = LEVEL_FOLDER;
    config.seed = c.seed;
    config.factors = c.factors;
    config.frames = c.frames;
    config.bonus = c.bonus;
    config.autopilot = true;
    config.every = STORED_LINE_EVERY;
    ASSERT_TRUE(replay_script_parse(c.script, config.script, error)) << error;

    // Traces are stored from a replay that draws every frame.
    const bool store = std::getenv("GAME_STORE_TRACES") != nullptr;
    ReplayConfig again = config;
    again.draw_every = SECOND_DRAW_EVERY;
    if (!store)
        config.draw_every = DRAW_EVERY;
    const ReplayOutcome first = replay(config);
    ASSERT_TRUE(first.loaded);
    if (c.warp != 0) {
        EXPECT_EQ(g_level_warp, c.warp);
    }
    again.frames = std::min(c.frames, SECOND_PREFIX);
    const ReplayOutcome second = replay(again);
    std::vector<uint64_t> first_prefix = first.frame_hashes;
    first_prefix.resize(std::min(first_prefix.size(), static_cast<size_t>(SECOND_PREFIX)));
    EXPECT_EQ(second.frame_hashes, first_prefix);
    EXPECT_EQ(first.result, c.result);

    const std::string trace_path = std::string(GAME_TRACE_DIR) + "/" + c.name + ".trace";
    if (store) {
        std::ofstream(trace_path, std::ios::binary) << stored_trace_text(first);
        GTEST_SKIP() << "stored " << trace_path << ": result " << first.result << " at frame " << first.frame;
    }
    const TraceComparison comparison = stored_trace_compare(read_file(trace_path), first);
    ASSERT_TRUE(comparison.readable) << trace_path << ": " << comparison.detail;
    EXPECT_EQ(comparison.first_difference, -1) << comparison.detail;
}

INSTANTIATE_TEST_SUITE_P(Levels, ReplayFixtures, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ReplayCase>& test) { return std::string(test.param.name); });

TEST(StoredTrace, ComparisonNamesTheFirstDifferingFrameAndRefusesDamagedText)
{
    ReplayOutcome outcome;
    outcome.result = 1;
    outcome.frame = 120;
    for (int f = 0; f < 120; ++f)
        outcome.frame_hashes.push_back(static_cast<uint64_t>(f) * 977u);
    outcome.lines = {"line 0", "line 50", "line 100"};
    const std::string text = stored_trace_text(outcome);
    EXPECT_EQ(stored_trace_compare(text, outcome).first_difference, -1);
    EXPECT_NE(text.find("\n50 " ), std::string::npos);

    ReplayOutcome drifted = outcome;
    drifted.frame_hashes[73] ^= 1u;
    drifted.lines[1] = "line 50 changed";
    const TraceComparison c = stored_trace_compare(text, drifted);
    EXPECT_EQ(c.first_difference, 73);
    EXPECT_NE(c.detail.find("line 50 changed"), std::string::npos);

    ReplayOutcome shorter = outcome;
    shorter.frame_hashes.resize(100);
    shorter.frame = 100;
    EXPECT_EQ(stored_trace_compare(text, shorter).first_difference, 100);

    for (const std::string& damaged :
         {std::string(), std::string("result x\n"), text.substr(0, text.size() / 2),
          text.substr(0, text.find('\n') + 1) + "0 zz\n", std::string("result 1 frames 1 hash 0\n7 0000000000000000\n")}) {
        const TraceComparison d = stored_trace_compare(damaged, outcome);
        EXPECT_FALSE(d.readable) << damaged.substr(0, 80);
    }
}

} // namespace
