// Every boss of the set played for a few thousand frames as play runs it
// (its script, its animation and the rest of its phase), from each of a few
// seeds of the game's random numbers, so that the places it picks at random
// are many: its body and its living satellites stay inside the field, clear
// of the walls and the top, while it roams about, and the shots of its
// volleys (which fly straight) reach the paddle's row still inside the field.
#include "game/boss.h"
#include "game/boss_play.h"
#include "game/creature_scripts.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/main_description.h"
#include "tests/gamedata/set_device_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int FRAMES = 5000;
constexpr float FIELD_WIDTH = 1.0f;
constexpr float FIELD_HEIGHT = 4.0f;  // 120 rows of a thirtieth
// The least span of the body's places each way: the second boss picks its
// places in a band 0.3 across, and comes 70 % of the way to each.
constexpr float MIN_ROAM = 0.15f;
constexpr int SEEDS = 4;  // runs of each boss, seeded 1 .. SEEDS

// How far a circle reaches past the field's sides and top (0 when inside).
float outside(float x, float y, float radius)
{
    return std::max({0.0f, radius - x, x + radius - FIELD_WIDTH, radius - y, y + radius - FIELD_HEIGHT});
}

// How far the boss's volley, were it fired now, lands past the field's sides
// on the paddle's row; a shot that does not fly down lands nowhere near it.
float volley_outside(const Boss& b)
{
    float reach = 0.0f;
    const float a = b.rz * 0.017453292f;
    for (int i = 0; i < std::min(-b.Tir, int(ENEMY_TIR_RECORDS)); ++i) {
        const Tir& shot = b.tir[i];
        if (shot.y <= 0.0f) return FIELD_WIDTH;
        const float x = b.x + std::cos(a) * shot.decal, y = b.y - std::sin(a) * shot.decal;
        const float landing = x + shot.x / shot.y * (g_paddle.y - y);
        reach = std::max({reach, -landing, landing - FIELD_WIDTH});
    }
    return reach;
}

// What one run of a boss saw: whether it loaded, how far past the field it
// reached at worst and when, the span of its body's places each way, and the
// first frame its energy was gone (-1 when it lasted).
struct FieldRun {
    bool loaded = false;
    float worst = 0.0f;
    int worst_frame = -1;
    float span[2] = {0.0f, 0.0f};
    int ended = -1;
};

// The boss played from a fresh game state, its random numbers seeded.
FieldRun field_run(int number, const std::string& path, int seed)
{
    game_state_reset_all();
    main_description_reset();
    main_description_read();
    FieldRun run;
    run.loaded = boss_load(path.c_str());
    if (!run.loaded) return run;
    g_level.boss = number;
    g_boss_energy_start = g_boss.NRJ;
    game_rand_seed(uint32_t(seed));
    g_frame_factor = 1.0f;
    g_delta_t = 1.0f;
    g_paddle.x = 0.5f;
    g_paddle.y = 3.9f;
    g_energy = 100.0f;

    const Boss& b = g_boss;
    float low[2] = {b.x, b.y}, high[2] = {b.x, b.y};
    for (int frame = 0; frame < FRAMES; ++frame) {
        creature_frame_budget_reset();
        boss_phase();
        if (b.NRJ <= 0) {
            run.ended = frame;
            break;
        }
        float reach = outside(b.x, b.y, b.zoom * b.body_radius);
        if (b.NBSATS > 0 && b.NRJSAT1 > 0)
            reach = std::max(reach, outside(b.x + b.sat1_x, b.y + b.sat1_y, b.sat1_radius));
        if (b.NBSATS > 1 && b.NRJSAT2 > 0)
            reach = std::max(reach, outside(b.x + b.sat2_x, b.y + b.sat2_y, b.sat2_radius));
        reach = std::max(reach, volley_outside(b));
        if (reach > run.worst) {
            run.worst = reach;
            run.worst_frame = frame;
        }
        for (int k = 0; k < 2; ++k) {
            low[k] = std::min(low[k], k == 0 ? b.x : b.y);
            high[k] = std::max(high[k], k == 0 ? b.x : b.y);
        }
    }
    for (int k = 0; k < 2; ++k) run.span[k] = high[k] - low[k];
    return run;
}

class BossFieldSet : public SetDeviceFixture, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override
    {
        boss_free();
        SetDeviceFixture::TearDown();
    }
};

TEST_P(BossFieldSet, BodySatellitesAndVolleysStayInsideTheField)
{
    const int number = GetParam();
    ASSERT_NE(g_boss_file_prefix, nullptr);
    const std::string path = std::string(g_boss_file_prefix) + std::to_string(number) + ".txt";
    for (int seed = 1; seed <= SEEDS; ++seed) {
        SCOPED_TRACE(path + ", seed " + std::to_string(seed));
        const FieldRun run = field_run(number, path, seed);
        ASSERT_TRUE(run.loaded);
        EXPECT_EQ(run.ended, -1) << "its energy was gone";
        EXPECT_FALSE(g_boss_faulted);
        EXPECT_EQ(run.worst, 0.0f) << "past the field by " << run.worst << " at frame " << run.worst_frame;
        // It roams across and down the field, not parked in one place.
        EXPECT_GT(run.span[0], MIN_ROAM) << "across";
        EXPECT_GT(run.span[1], MIN_ROAM) << "down";
        boss_free();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBoss, BossFieldSet, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& boss) { return "boss" + std::to_string(boss.param); });

} // namespace
