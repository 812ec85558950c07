// Creatures through the replay harness: an enemy that chases the paddle and
// shoots, and a boss with two satellites brought down by missiles. Each run
// is replayed twice with the same seed and gives the same trace: first with
// every frame drawn, as the game plays it, then, in the 3D look, drawing
// every tenth frame only (drawing costs far more than play's logic under the
// sanitizers, and that look's trace does not depend on which frames are
// drawn). The flat look's drawing leaves a trail of particles behind some
// particles, so a flat run is drawn every frame both times.
#include "tools/game_sim/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/background_set.h"
#include "game/boss.h"
#include "game/bricks.h"
#include "game/enemy_types_load.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/level_asset_fixture.h"
#include "tests/game/play_device_fixture.h"

namespace {

// The second replay of a run in the 3D look draws every tenth frame only.
constexpr int CREATURE_SECOND_DRAW_EVERY = 10;

// What the checks read back from one trace line.
struct FrameView {
    int result = 0;
    int points = 0;  // score and pending points
    float energy = 0.0f;
    float paddle_x = 0.0f, paddle_y = 0.0f;
    struct Enemy {
        float x, y;
        int life;
    };
    std::vector<Enemy> enemies;
    bool boss = false;
    int boss_energy = 0, sat1 = 0, sat2 = 0;
};

FrameView frame_view(const std::string& line)
{
    FrameView v;
    std::istringstream words(line);
    std::string word;
    int score = 0, pending = 0;
    while (words >> word) {
        FrameView::Enemy e{};
        float bx, by;
        if (std::sscanf(word.c_str(), "r=%d", &v.result) == 1 || std::sscanf(word.c_str(), "s=%d", &score) == 1 ||
            std::sscanf(word.c_str(), "p=%d", &pending) == 1 || std::sscanf(word.c_str(), "e=%f", &v.energy) == 1 ||
            std::sscanf(word.c_str(), "pad=%f,%f", &v.paddle_x, &v.paddle_y) == 2)
            continue;
        if (std::sscanf(word.c_str(), "en=%f,%f,%d", &e.x, &e.y, &e.life) == 3)
            v.enemies.push_back(e);
        else if (std::sscanf(word.c_str(), "boss=%f,%f,%d,%d,%d", &bx, &by, &v.boss_energy, &v.sat1, &v.sat2) == 5)
            v.boss = true;
    }
    v.points = score + pending;
    return v;
}

// The script language groups a chain of operators from the right, hence the
// brackets.
const char* const ENEMY_LOOP = "void LOOP()\n{\nfloat dx;\nfloat dy;\nfloat d;\nfloat step;\nTHIS.Tir = 1;\n"
                               "step = 0.004 * DELTA_T;\ndx = RAQUETTE.x - THIS.x;\n"
                               "dy = (RAQUETTE.y - 0.3) - THIS.y;\nd = sqrt((dx * dx) + (dy * dy));\n"
                               "if (d > step)\n{\nTHIS.x = THIS.x + ((dx / d) * step);\n"
                               "THIS.y = THIS.y + ((dy / d) * step);\n}\n}\n";

const char* const BOSS_LOOP = "void LOOP()\n{\nif (THIS.t < 1)\n{\nGOTORANDOM(0, 0);\nTHIS.t = 200;\n}\n"
                              "THIS.t = THIS.t - DELTA_T;\n"
                              "THIS.x = THIS.x + (0.4 + THIS.xdest * 0.2 - THIS.x) * 0.01 * DELTA_T;\n"
                              "THIS.y = THIS.y + (0.2 + THIS.ydest * 0.2 - THIS.y) * 0.01 * DELTA_T;\n"
                              "THIS.rz = THIS.rz + LOOKAT(RAQUETTE.x, RAQUETTE.y);\n"
                              "THIS.SAT1.w = THIS.SAT1.w + 3 * DELTA_T;\nTHIS.SAT2.w = THIS.SAT2.w - 3 * DELTA_T;\n"
                              "THIS.SAT1.x = 0 - 0.04;\nTHIS.SAT1.y = 0.15;\nTHIS.SAT2.x = 0.04;\nTHIS.SAT2.y = 0.15;\n}\n";

// The text of a creature file: keys, then the script, lines ending CR LF.
std::string creature_file(const char* block, const std::vector<std::string>& keys, const std::string& code)
{
    std::string text = std::string(block) + "\n{\n";
    for (const std::string& key : keys)
        text += key + "\n";
    return creature_crlf(text + "}\nPROG\n{\n" + code + "}\n");
}

class CreatureReplay : public PlayDeviceFixture {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        main_description_reset();
        write_level_assets(folder);
        write_mesh(folder, "data/3d/plane.3d");
        write_picture(folder, "data/gfx/creature.png", 8, 90);
        folder.write("data/scripts/buibui0.txt",
                     creature_file("BUIBUIDEF",
                                   {"VIE=2", "TIR=1000", "OBJET3D_0=\"data/3d/plane.3d\"",
                                    "OBJET3D_1=\"data/3d/plane.3d\"", "TEXTURE=\"data/gfx/creature.png\""},
                                   ENEMY_LOOP));
        folder.write("data/scripts/boss1.txt",
                     creature_file("BOSSDEF",
                                   {"RAYONBOSS=10", "RAYONSAT1=20", "RAYONSAT2=20", "NBRESATS=2", "NRJBOSS=3",
                                    "NRJSAT1=2", "NRJSAT2=2", "BOSS_CORPS_0=\"data/3d/plane.3d\"",
                                    "BOSS_CORPS_1=\"data/3d/plane.3d\"", "BOSS_SAT1_0=\"data/3d/plane.3d\"",
                                    "BOSS_SAT1_1=\"data/3d/plane.3d\"", "BOSS_SAT2_0=\"data/3d/plane.3d\"",
                                    "BOSS_SAT2_1=\"data/3d/plane.3d\"", "TEXTUREBOSS=\"data/gfx/creature.png\""},
                                   BOSS_LOOP));
        enemy_types_load();
    }
    void TearDown() override
    {
        level_assets_free();
        enemy_types_free();
        brick_meshes_free();
        main_description_reset();
        background_set_clear();
        PlayDeviceFixture::TearDown();
    }

    // Replays the level twice, every frame drawn and then (3D look) every
    // tenth; both give the same trace. Every line of the first is kept.
    std::vector<FrameView> replay_twice(const LevelWriter& level, ReplayConfig config)
    {
        EXPECT_TRUE(level.write(folder.path() + "/" + LEVEL_FOLDER + LEVEL_FILE_NAME));
        config.level_file = LEVEL_FILE_NAME;
        config.level_folder = LEVEL_FOLDER;
        config.every = 1;
        const ReplayOutcome first = replay_level(config);
        EXPECT_TRUE(first.loaded);
        config.draw_every = config.flat ? 1 : CREATURE_SECOND_DRAW_EVERY;
        const ReplayOutcome second = replay_level(config);
        EXPECT_EQ(second.hash, first.hash);
        EXPECT_EQ(second.frame_hashes, first.frame_hashes);
        std::vector<FrameView> frames;
        for (const std::string& line : first.lines)
            frames.push_back(frame_view(line));

        return frames;
    }

    LevelFixtureFolder folder;
};

TEST_F(CreatureReplay, EnemyChasesShootsDiesToTwoBallHitsAndComesBack)
{
    LevelWriter level;
    std::string error;
    // Hard bricks close above the paddle keep it from climbing.
    ASSERT_TRUE(level.parse_layout("brick h 0 4000\nrows 94-99 hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh\n"
                                   "spawn 0.2 3.5 0 0 0\n",
                                   error))
        << error;
    ReplayConfig config;
    config.seed = 11;
    config.frames = 720;
    config.factors = {2.0f};
    config.autopilot = true;
    // Flat: the tilted look stacks one box per remaining hit, 4,000 per brick.
    config.flat = true;
    const std::vector<FrameView> frames = replay_twice(level, config);
    ASSERT_GT(frames.size(), 40u);

    // It comes nearer to where the paddle was each frame until it hovers there.
    for (size_t t = 1; t < 40; ++t) {
        const FrameView& before = frames[t - 1];
        const FrameView& now = frames[t];
        if (before.enemies.size() != 1 || now.enemies.size() != 1)
            continue;
        const float tx = before.paddle_x, ty = before.paddle_y - 0.3f;
        const float d0 = std::hypot(before.enemies[0].x - tx, before.enemies[0].y - ty);
        const float d1 = std::hypot(now.enemies[0].x - tx, now.enemies[0].y - ty);
        if (d0 > 0.008f) {
            EXPECT_LT(d1, d0) << "frame " << t;
        }
    }

    int first_shot_loss = -1, wounded = -1, killed = -1, back = -1;
    for (size_t t = 1; t < frames.size(); ++t) {
        const FrameView& before = frames[t - 1];
        const FrameView& now = frames[t];
        const int i = static_cast<int>(t);
        if (first_shot_loss < 0 && !before.enemies.empty() && now.energy > 0.0f && now.energy < before.energy)
            first_shot_loss = i;
        if (wounded < 0 && before.enemies.size() == 1 && now.enemies.size() == 1 && before.enemies[0].life == 2 &&
            now.enemies[0].life == 1)
            wounded = i;
        if (killed < 0 && wounded >= 0 && before.enemies.size() == 1 && now.enemies.empty()) {
            killed = i;
            EXPECT_EQ(now.points - before.points, 500);
        }
        if (back < 0 && killed >= 0 && before.enemies.empty() && now.enemies.size() == 1) {
            back = i;
            EXPECT_NEAR(now.enemies[0].x, 0.2f, 0.01f);
            EXPECT_NEAR(now.enemies[0].y, 3.5f, 0.01f);
            EXPECT_EQ(now.enemies[0].life, 2);
        }
    }
    // Shots pass through the paddle during the respawn grace (5 x 35 frames
    // at this frame rate), though the enemy fires from its first frames.
    EXPECT_GE(first_shot_loss, 175);
    EXPECT_GT(wounded, 0);
    EXPECT_GT(killed, wounded);
    EXPECT_GT(back, killed);
}

TEST_F(CreatureReplay, MissilesDestroyBothSatellitesThenTheBodyAndTheLevelEnds)
{
    LevelWriter level;
    level.boss(1);
    std::string script = "autopilot on\n";
    for (int f = 10; f < 3000; f += 150)
        script += std::to_string(f) + " bonus 3\n";
    for (int f = 20; f < 3000; f += 7)
        script += std::to_string(f) + " click\n";
    ReplayConfig config;
    config.seed = 5;
    config.frames = 3000;
    config.factors = {2.0f};
    std::string error;
    ASSERT_TRUE(replay_script_parse(script, config.script, error)) << error;
    const std::vector<FrameView> frames = replay_twice(level, config);
    ASSERT_FALSE(frames.empty());
    ASSERT_TRUE(frames.front().boss);

    int sats_gone = -1, body_gone = -1;
    for (size_t t = 1; t < frames.size(); ++t) {
        const FrameView& now = frames[t];
        if (sats_gone < 0 && now.sat1 == 0 && now.sat2 == 0)
            sats_gone = static_cast<int>(t);
        if (body_gone < 0 && now.boss_energy <= 0)
            body_gone = static_cast<int>(t);
    }
    ASSERT_GT(sats_gone, 0);
    EXPECT_GE(body_gone, sats_gone);
    EXPECT_EQ(frames.back().result, 1);
    // 1000 a satellite, 50 for each body hit and 10000 for the body.
    EXPECT_EQ(frames.back().points, 2 * 1000 + 3 * 50 + 10000);
    EXPECT_GT(static_cast<int>(frames.size()), body_gone + 99);  // the run-out
}

}  // namespace
