// Every level of the set played for ten seconds: the level loader and the
// replay harness on the offscreen device at 640 x 480 (six frames drawn), a
// fixed seed, the manual clock and the autopilot. The level holds the bricks
// and enemies its layout names, its boss is bound and alive, the autopilot
// breaks into the bricks, every enemy moves, and nothing leaves the finite
// numbers or the tables' capacities.
#include "game/background_set.h"
#include "game/boss.h"
#include "game/boss_play.h"
#include "game/bricks.h"
#include "game/enemies.h"
#include "game/enemy_types_load.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/level_progression.h"
#include "game/paddle_model.h"
#include "game/particles.h"
#include "game/thunder.h"
#include "tests/game/play_device_fixture.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/set_readers.h"
#include "tools/game_sim/replay.h"
#include "tools/writers/level_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PLAY_FRAMES = 600;
// Software GL under the sanitizers costs some 100 ms a drawn frame, six
// hundred frames of play's logic less than half a second: the logic runs
// every frame, and every hundredth is drawn. The level's bricks, enemies and
// boss are in play from the first frame on, so the drawn frames draw what of
// them is in view.
constexpr int DRAW_EVERY = 100;

struct LevelCase {
    std::string file;    // in data/niveaux/
    std::string layout;  // its source under gamedata/levels/
    bool bonus = false;
    float factor = 1.0f;
};

// What one trace line says of the moving things and the table counts.
struct FrameCounts {
    int balls = 0, capsules = 0, particles = 0, missiles = 0, breaks = 0, thunderbolts = 0;
    std::vector<std::pair<float, float>> enemies;
};

FrameCounts frame_counts(const std::string& line)
{
    FrameCounts c;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        float x = 0.0f, y = 0.0f;
        int life = 0;
        c.balls += word.rfind("b=", 0) == 0;
        c.capsules += word.rfind("c=", 0) == 0;
        std::sscanf(word.c_str(), "n=%d,%d,%d,%d", &c.particles, &c.missiles, &c.breaks, &c.thunderbolts);
        if (std::sscanf(word.c_str(), "en=%f,%f,%d", &x, &y, &life) == 3)
            c.enemies.emplace_back(x, y);
    }
    return c;
}

// The bricks a layout places: one legend character marks one brick.
int layout_brick_count(const std::string& layout_path)
{
    std::ifstream in(layout_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    LevelWriter writer;
    std::string error;
    EXPECT_TRUE(writer.parse_layout(text.str(), error)) << layout_path << ": " << error;
    const std::vector<uint8_t> bytes = writer.bytes();
    int bricks = 0;
    for (int i = 0; i < GRID_CELLS; ++i)
        bricks += bytes[static_cast<size_t>(i) * 8] != 0xFF || bytes[static_cast<size_t>(i) * 8 + 3] != 0xFF;
    return bricks;
}

int loaded_brick_count()
{
    std::set<uint32_t> ids;
    for (const BrickCell& cell : g_level.cells)
        if (cell.id != BRICK_CELL_EMPTY)
            ids.insert(cell.id);
    return static_cast<int>(ids.size());
}

// A brick that takes a hit changes the grid, or flashes (an unbreakable one
// or one with hits left) in the list of brick breaks.
bool some_brick_hit(const std::vector<FrameCounts>& frames)
{
    for (const FrameCounts& frame : frames)
        if (frame.breaks > 0)
            return true;
    for (int i = 0; i < GRID_CELLS; ++i)
        if (g_level.cells[i].id != g_level_original.cells[i].id ||
            g_level.cells[i].hits != g_level_original.cells[i].hits)
            return true;
    return false;
}

// The game's level counter that names the file, so that speed, backdrop and
// border are those the level has in a game.
int level_counter_of(const LevelCase& level)
{
    for (int counter = 1; counter < 1000; ++counter) {
        const int file = level_counter_to_file(counter);
        std::string name;
        if (file >= 0 ? level_file_find(file, name) && !level.bonus
                      : level_file_find_bonus(-1 - file, name) && level.bonus)
            if (name == level.file)
                return counter;
    }
    return 0;
}

class LevelPlaySet : public PlayDeviceFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        read_set_descriptions();
        enemy_types_load();
        paddle_model_load();
    }
    void TearDown() override
    {
        level_assets_free();
        paddle_model_free();
        enemy_types_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        g_level_dir = "data/";
        PlayDeviceFixture::TearDown();
    }
    GeneratedSetFolder folder;
};

TEST_P(LevelPlaySet, PlaysWithItsBricksEnemiesAndBoss)
{
    const LevelCase& level = GetParam();
    g_level_dir = "data/niveaux/";
    ReplayConfig config;
    config.level_file = level.file;
    config.level_folder = g_level_dir;
    config.level_number = level_counter_of(level);
    ASSERT_GT(config.level_number, 0) << level.file << " is named by no level counter";
    config.bonus = level.bonus;
    config.seed = 2024;
    config.frames = PLAY_FRAMES;
    config.factors = {level.factor};
    config.autopilot = true;
    config.every = 1;
    config.draw_every = DRAW_EVERY;

    // The level as play starts it.
    ASSERT_TRUE(replay_level_start(config));
    EXPECT_EQ(loaded_brick_count(), layout_brick_count(std::string(GAME_SOURCE_DIR) + "/gamedata/levels/" + level.layout));
    EXPECT_EQ(g_enemy_count, static_cast<int>(g_level.spawn_count));
    LevelBlock file;
    ASSERT_TRUE(level_file_read((g_level_dir + level.file).c_str(), file));
    if (file.boss != 0) {
        EXPECT_TRUE(boss_present()) << "boss " << file.boss << " did not bind";
        EXPECT_GT(g_boss.NRJ, 0);
    }
    level_assets_free();

    const ReplayOutcome outcome = replay_level(config);
    ASSERT_TRUE(outcome.loaded);
    ASSERT_FALSE(outcome.lines.empty());

    std::vector<FrameCounts> frames;
    for (const std::string& line : outcome.lines) {
        ASSERT_EQ(line.find("nan"), std::string::npos) << line;
        ASSERT_EQ(line.find("inf"), std::string::npos) << line;
        const FrameCounts c = frame_counts(line);
        EXPECT_LE(c.balls, BALL_CAPACITY);
        EXPECT_LE(c.capsules, CAPSULE_CAPACITY);
        EXPECT_LE(c.particles, PARTICLE_CAPACITY);
        EXPECT_LE(c.missiles, MISSILE_CAPACITY);
        EXPECT_LE(c.breaks, BRICK_BREAK_CAPACITY);
        EXPECT_LE(c.thunderbolts, THUNDERBOLT_CAPACITY);
        EXPECT_LE(c.enemies.size(), static_cast<size_t>(ENEMY_CAPACITY));
        frames.push_back(c);
    }
    EXPECT_TRUE(some_brick_hit(frames)) << "no brick hit in " << outcome.frame << " frames";

    // Each enemy of the first frame moves between two frames that hold as
    // many enemies (so that the slot still holds the same one).
    for (size_t slot = 0; slot < frames.front().enemies.size(); ++slot) {
        bool moved = false;
        for (size_t t = 1; t < frames.size() && !moved; ++t) {
            const auto& before = frames[t - 1].enemies;
            const auto& now = frames[t].enemies;
            moved = before.size() == now.size() && slot < now.size() && before[slot] != now[slot];
        }
        EXPECT_TRUE(moved) << "enemy " << slot << " never moves";
    }
}

void PrintTo(const LevelCase& level, std::ostream* out)
{
    *out << level.file << " at factor " << level.factor;
}

std::vector<LevelCase> every_level()
{
    std::vector<LevelCase> levels;
    char layout[32];
    for (int n = 1; n <= 30; ++n) {
        std::snprintf(layout, sizeof layout, "niveau%02d.txt", n);
        levels.push_back({"niveau" + std::to_string(n) + ".niv", layout});
    }
    for (int b = 0; b < 3; ++b)
        levels.push_back({"bonus" + std::to_string(b) + ".niv", "bonus" + std::to_string(b) + ".txt", true});
    // A boss level on the doubled frame factor of a slow machine.
    levels.push_back({"niveau10.niv", "niveau10.txt", false, 2.0f});
    return levels;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelPlaySet, ::testing::ValuesIn(every_level()),
                         [](const ::testing::TestParamInfo<LevelCase>& case_info) {
                             const LevelCase& level = case_info.param;
                             return level.file.substr(0, level.file.size() - 4) +
                                    (level.factor == 1.0f ? "" : "_factor2");
                         });

}  // namespace
