// Hostile creature scripts in play: endless loops, unbounded recursion,
// volleys with no directions, NaN positions, writes to the host values, and a
// boss asking for animations it has not got. Every frame ends within the
// creature budget and game state stays finite.
#include "game/boss.h"
#include "game/boss_host.h"
#include "game/boss_play.h"
#include "game/creature_script_names.h"
#include "game/creature_scripts.h"
#include "game/enemies.h"
#include "game/enemy_host.h"
#include "game/enemy_play.h"
#include "game/enemy_types.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/main_description.h"
#include "game/particles.h"
#include "script/script_program.h"
#include "tests/game/creature_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The index of a script is the enemy type that runs it, as numbered beside each, so the fault
// checks and the spawn loops below depend on this order. The last one has to stay the well-behaved
// script, since it is what shows that the others do no harm to their neighbours.
const char* const SCRIPTS[] = {
    "void LOOP()\n{\nwhile (1 == 1)\n{\nTHIS.t = THIS.t + 1;\n}\n}\n",                         // 0 endless
    "void g()\n{\ng();\n}\nvoid LOOP()\n{\ng();\n}\n",                                          // 1 recursion
    "void LOOP()\n{\nTHIS.Tir = -20;\n}\n",                                                     // 2 empty volley
    "void LOOP()\n{\nTHIS.x = sqrt(0 - 1);\nTHIS.zoom = 1.0 / 0.0;\n}\n",                       // 3 NaN
    "void LOOP()\n{\nRAQUETTE.x = sqrt(0 - 1);\nDELTA_T = 1000;\nCOLLISION_HAUT_ECRAN = 5;\n}\n",  // 4 host writes
    "void LOOP()\n{\nTHIS.y = THIS.y + 0.001 * DELTA_T;\nTHIS.Tir = 0;\n}\n",                  // 5 sane
};
// Has to match the number of entries in SCRIPTS, which the loops index up to this bound.
constexpr int TYPES = 6;

// A boss of planes only that asks for animations it has not got and fires a
// volley of empty directions.
const char* const BOSS_SCRIPT = "void LOOP()\n{\nDOANIM(7);\nDOANIM(WALK);\nTHIS.Tir = -20;\nTHIS.SAT1.x = sqrt(0 - 1);\n}\n";

TEST(HostileCreatures, FramesStayWithinBudgetAndStateStaysFinite)
{
    game_state_reset_all();
    g_level = LevelBlock{};
    g_enemy_type_count = TYPES;
    for (int t = 0; t < TYPES; ++t) {
        g_enemy_bound[t] =
            creature_program_compile(g_enemy_programs[t], SCRIPTS[t], ENEMY_HOST_TABLE, ENEMY_THIS_TABLE);
        ASSERT_TRUE(g_enemy_bound[t]) << t;
        g_enemy_faulted[t] = false;
        g_enemy_model_frames[t] = -1;
        g_enemy_fire_chance[t] = 1000;
        g_enemy_life[t] = 1;
    }
    g_enemy_count = 0;
    // Thirty-two creatures share the endless loop, at x from 0 to 0.62, so the budget is tested
    // against a crowd and not a single runaway script.
    for (int i = 0; i < 32; ++i)
        enemy_spawn_at(0.02f * i, 0.5f, 0);
    for (int t = 1; t < TYPES; ++t)
        enemy_spawn_at(0.5f, 1.0f + 0.1f * t, t);
    // Type 5 is spawned last, so the last index is the sane creature; it starts at y = 1.0 + 0.1 x
    // 5 = 1.5.
    const int sane = g_enemy_count - 1;
    g_paddle.x = 0.5f, g_paddle.y = 3.8f;
    g_frame_factor = g_delta_t = 1.0f;
    const float sane_start = g_enemies[sane].y;

    g_level.boss = 1;
    g_boss = Boss{};
    ASSERT_TRUE(creature_program_compile(g_boss_program, BOSS_SCRIPT, BOSS_HOST_TABLE, BOSS_THIS_TABLE));
    g_boss.x = g_boss.y = 0.5f;
    g_boss.zoom = 1.0f;
    g_boss.NRJ = 10;
    // The values -1 and -2 are what the checks after the loop expect to find again, as neither
    // DOANIM call may start an animation.
    g_boss.anim = -1;
    g_boss.anim_frame = -2;
    g_boss.anim_speed = 0.1f;
    g_boss.fire_chance = 1000;
    g_boss_energy_start = 10;

    for (int frame = 0; frame < 200; ++frame) {
        creature_frame_budget_reset();
        // Counted just before the boss's phase and compared right after it, so that shots from the
        // enemies' phase stay out of the comparison.
        const int shots = g_particle_count;
        boss_phase();
        EXPECT_EQ(g_particle_count, shots);  // no direction, no shot
        enemy_phase();
        EXPECT_GE(creature_frame_budget_left(), 0);
        // The endless loop has to be faulted within the very first frame; the recursion is checked
        // only once all frames have run.
        if (frame == 0) {
            EXPECT_TRUE(g_enemy_faulted[0]);
        }
    }
    EXPECT_TRUE(g_enemy_faulted[1]);
    EXPECT_FALSE(g_enemy_faulted[5]);
    // 200 frames of 0.001 x DELTA_T, with DELTA_T at 1, add up to 0.2. Had the 1000 written by
    // script 4 leaked through, the creature would move a whole unit a frame.
    EXPECT_NEAR(g_enemies[sane].y, sane_start + 0.2f, 1e-3);
    EXPECT_EQ(g_paddle.x, 0.5f);
    EXPECT_EQ(g_delta_t, 1.0f);
    for (int i = 0; i < g_enemy_count; ++i) {
        const Enemy& e = g_enemies[i];
        EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.zoom)) << i;
    }
    EXPECT_TRUE(std::isfinite(g_energy));
    EXPECT_EQ(g_boss.anim, -1);
    EXPECT_EQ(g_boss.anim_frame, -2);
    EXPECT_EQ(g_boss.tir_active, 1);
    // The script assigns NaN here on each run, and the field still reads 0.
    EXPECT_EQ(g_boss.sat1_x, 0.0f);
    EXPECT_FALSE(g_boss_faulted);
    g_boss_program.clear();
    g_boss = Boss{};
    g_level.boss = 0;

    for (int t = 0; t < TYPES; ++t) {
        g_enemy_programs[t].clear();
        g_enemy_bound[t] = g_enemy_faulted[t] = false;
    }
    g_enemy_count = 0;
    g_enemy_type_count = 0;
}

}  // namespace
