// The boss in play: its hit zones as missiles, balls, the Gigablitz beam and
// the paddle meet them, its fire, its beam, and its destruction.
#include "engine/core/input_state.h"
#include "game/area_effects.h"
#include "game/ball_substeps.h"
#include "game/boss.h"
#include "game/boss_host.h"
#include "game/boss_play.h"
#include "game/creature_script_names.h"
#include "game/creature_scripts.h"
#include "game/game_rand.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_frame.h"
#include "tests/game/creature_fixture.h"
#include "tests/game/play_logic_fixture.h"

#include <cmath>

namespace {

// Given to game_rand_set_source, this makes the random source yield 0 on each call, so the outcome
// of a roll depends only on the chance being tested.
int zero_source() { return 0; }

// A boss at (0.5, 0.5) with a body of radius 0.1 and two satellites of
// radius 0.05 at (0.8, 0.5) and (0.2, 0.5); every roll of the phase off.
class BossPlay : public PlayLogicTest {
protected:
    void SetUp() override
    {
        PlayLogicTest::SetUp();
        // The level flag must be set: with it at 0 boss_hit_test reports no hit, whatever the
        // energy, and boss_phase clears the beam.
        g_level.boss = 1;
        g_boss = Boss{};
        g_boss.x = 0.5f, g_boss.y = 0.5f, g_boss.zoom = 1.0f;
        g_boss.body_radius = 0.1f, g_boss.sat1_radius = 0.05f, g_boss.sat2_radius = 0.05f;
        g_boss.sat1_x = 0.3f, g_boss.sat2_x = -0.3f;
        g_boss.NBSATS = 2;
        g_boss.NRJ = 20, g_boss.NRJSAT1 = 20, g_boss.NRJSAT2 = 20;
        g_boss.anim_speed = 0.1f;
        g_boss_energy_start = 1;
        // One call of boss_phase then stands for one frame, which the frame counts and the beam's
        // step below rely on.
        g_frame_factor = 1.0f;
        g_energy = 100.0f;
        g_camera_y = 0.0f;
        g_view_height = 1.5f;
        g_paddle.y = 1.0f;
        g_paddle.target_width = g_paddle.width = 1.0f;
        creature_frame_budget_reset();
    }
    void TearDown() override
    {
        // The random source, the compiled program and the boss are globals that outlive a test, so
        // they are put back here. A program left behind would run in the next test that calls
        // boss_phase.
        game_rand_set_source(nullptr);
        g_boss_program.clear();
        g_boss_faulted = false;
        g_boss = Boss{};
        g_boss_energy_start = 1;
        PlayLogicTest::TearDown();
    }
};

TEST_F(BossPlay, HitTestHurtsEveryZoneAtThePointAndCountsOnce)
{
    // The centre of satellite 1 moves to 0.6, so with its radius of 0.05 it begins at 0.55, while
    // the body's zone for points ends at 0.57. A point at 0.56 therefore lies in both.
    g_boss.sat1_x = 0.1f;  // the satellite overlaps the body's right edge
    struct Row {
        float x;
        int hit, body, sat1;
    } rows[] = {
        {0.45f, 1, 19, 20},  // body only
        {0.64f, 1, 20, 19},  // satellite only (beyond the body's 0.07)
        {0.56f, 1, 19, 19},  // both
        {0.75f, 0, 20, 20},  // neither
    };
    for (const Row& row : rows) {
        // Both energies and the points start afresh in each row, so a row shows the effect of one
        // hit only.
        g_boss.NRJ = g_boss.NRJSAT1 = 20;
        g_pending_points = 0;
        EXPECT_EQ(boss_hit_test(row.x, 0.5f, 1), row.hit) << row.x;
        EXPECT_EQ(g_boss.NRJ, row.body) << row.x;
        EXPECT_EQ(g_boss.NRJSAT1, row.sat1) << row.x;
        // Only the body scores for a plain hit. The row that hurts both zones still gives 50
        // points and returns 1, not 2.
        EXPECT_EQ(g_pending_points, row.body == 19 ? 50 : 0) << row.x;
    }
    EXPECT_EQ(g_boss.sat1_flash, 35);
    EXPECT_EQ(g_boss.body_flash, 35);

    // A dead satellite is not hit; its last point destroys it for 1000.
    g_boss.sat1_x = 0.3f;
    // With one point left the hit destroys the satellite: the score is the 1000 alone, without the
    // 50 that a body hit adds.
    g_boss.NRJSAT1 = 1;
    g_pending_points = 0;
    EXPECT_EQ(boss_hit_test(0.8f, 0.5f, 1), 1);
    EXPECT_EQ(g_boss.NRJSAT1, 0);
    EXPECT_EQ(g_pending_points, 1000);
    EXPECT_EQ(boss_hit_test(0.8f, 0.5f, 1), 0);

    // The last point of the body: 50 + 10000, times the multiplier, and the blast.
    g_score_multiplier = 2;
    g_boss.NRJ = 1;
    g_pending_points = 0;
    // The particle count is cleared so that the sum below, 16 + 64 + 20 + 64 = 164, belongs to
    // this destruction alone.
    g_particle_count = 0;
    EXPECT_EQ(boss_hit_test(0.5f, 0.5f, 1), 1);
    EXPECT_EQ(g_boss.NRJ, 0);
    EXPECT_EQ(g_pending_points, 2 * (50 + 10000));
    EXPECT_EQ(g_blast_timer, 35);
    EXPECT_EQ(g_blast_start, 35);
    EXPECT_EQ(g_blast_x, 0.5f);
    EXPECT_EQ(g_particle_count, 16 + 64 + 20 + 64);
    // A destroyed body is hit no more.
    EXPECT_EQ(boss_hit_test(0.5f, 0.5f, 1), 0);
    // The body gets energy again, so that only the cleared level flag can be the reason for
    // refusing the hit.
    g_level.boss = 0;
    g_boss.NRJ = 5;
    EXPECT_EQ(boss_hit_test(0.5f, 0.5f, 1), 0);
}

TEST_F(BossPlay, BallsBounceOnlyMovingInAndHurtByTheirKind)
{
    // The damage depends on the kind of ball and on the zone: kind 2 takes 11 from a satellite but
    // 4 from the body.
    struct Row {
        int kind;
        int sat_damage, body_damage;
    } rows[] = {{1, 1, 1}, {2, 11, 4}, {3, 6, 2}};
    const float s = 0.1f;
    for (const Row& row : rows) {
        g_boss.NRJ = g_boss.NRJSAT1 = 20;
        Ball b = ball_resting(0.0f, 0.0f, 0);
        b.kind = row.kind;
        b.vx = 0.0f, b.vy = 0.01f;
        float x = 0.8f, y = 0.47f;  // in satellite 1, moving towards its centre
        // The arguments are the place before the step, then the place after it, which the call may
        // change. The step is vy x s = 0.01 x 0.1 = 0.001, from 0.469 to 0.47. The bounce turns vy
        // round and puts y one step back from the earlier place, at 0.468.
        boss_ball_contact(b, 0.8f, 0.469f, x, y, s);
        EXPECT_EQ(g_boss.NRJSAT1, 20 - row.sat_damage) << row.kind;
        EXPECT_FLOAT_EQ(b.vy, -0.01f);
        EXPECT_FLOAT_EQ(y, 0.469f - 0.001f);
        // The first contact left vy at -0.01. It has to point towards the body's centre again, or
        // the ball would pass through without a bounce.
        b.vy = 0.01f;
        x = 0.5f, y = 0.45f;
        boss_ball_contact(b, 0.5f, 0.449f, x, y, s);
        EXPECT_EQ(g_boss.NRJ, 20 - row.body_damage) << row.kind;
        EXPECT_FLOAT_EQ(b.vy, -0.01f);
    }
    // Moving away from the centre it passes through.
    g_boss.NRJ = 20;
    g_pending_points = 0;
    Ball b = ball_resting(0.0f, 0.0f, 0);
    // The ball is above the centre (0.45 against 0.5) and its vy is negative, so it is leaving.
    // Nothing may change, neither energy, points, speed nor place, which lets a ball get out of
    // the zone after a bounce.
    b.vx = 0.0f, b.vy = -0.01f;
    float x = 0.5f, y = 0.45f;
    boss_ball_contact(b, 0.5f, 0.451f, x, y, s);
    EXPECT_EQ(g_boss.NRJ, 20);
    EXPECT_EQ(g_pending_points, 0);
    EXPECT_EQ(b.vy, -0.01f);
    EXPECT_EQ(y, 0.45f);

    // A heavy ball takes a satellite's last 6 to 0, never below.
    g_boss.NRJSAT2 = 4;
    b.kind = 3, b.vx = 0.0f, b.vy = 0.01f;
    x = 0.2f, y = 0.47f;
    boss_ball_contact(b, 0.2f, 0.469f, x, y, s);
    EXPECT_EQ(g_boss.NRJSAT2, 0);
}

TEST_F(BossPlay, BodyHitsDropCapsulesByTheBossRuleWithoutGems)
{
    // A roll of 0 passes any chance above zero, but the last row shows that a chance of 0 gives no
    // capsule even then.
    game_rand_set_source(zero_source);  // every roll succeeds where it can
    struct Row {
        int bonus, malus;
        int count;
        bool is_bonus;
    } rows[] = {{100, 0, 1, true}, {0, 100, 1, false}, {0, 0, 0, false}};
    for (const Row& row : rows) {
        // The list is emptied for each row, so the capsule looked at below is always the one at
        // index 0.
        g_capsule_count = 0;
        g_boss.NRJ = 20;
        g_boss.bonus_chance = row.bonus;
        g_boss.malus_chance = row.malus;
        Ball b = ball_resting(0.0f, 0.0f, 0);
        b.vy = 0.01f;
        float x = 0.5f, y = 0.45f;
        boss_ball_contact(b, 0.5f, 0.449f, x, y, 0.1f);
        // This has to stop the test on a wrong count, since the checks below read g_capsules[0].
        ASSERT_EQ(g_capsule_count, row.count) << row.bonus << " " << row.malus;
        if (row.count == 1) {
            // The sign of the code tells the two kinds apart: zero and above for a bonus, below
            // zero for a malus.
            EXPECT_EQ(g_capsules[0].code >= 0, row.is_bonus);
            EXPECT_EQ(g_capsules[0].x, 0.5f);
            EXPECT_EQ(g_capsules[0].fall_speed, 0.01f);
        }
    }
}

TEST_F(BossPlay, GigablitzBeamSpendsItsPowerOnTheFirstZone)
{
    g_boss.sat1_x = 0.1f;
    // The beam is 0.08 from the body's centre and 0.02 from that of satellite 1, so it is in reach
    // of both. The body takes all 14 (20 - 14 = 6), the power drops to 0 and the satellite keeps
    // its 20.
    g_beam_x = 0.58f, g_beam_y = 0.5f;  // in the body (0.09 for the beam) and satellite 1
    g_beam_power = 14;
    boss_beam_contact();
    EXPECT_EQ(g_boss.NRJ, 6);
    EXPECT_EQ(g_boss.NRJSAT1, 20);
    EXPECT_EQ(g_beam_power, 0);
    EXPECT_EQ(g_pending_points, 14 * 50);
    g_beam_power = 14;
    boss_beam_contact();
    EXPECT_LE(g_boss.NRJ, 0);
    // The second beam scores its full power, although the body had only 6 left: 2 x 14 x 50 =
    // 1400, plus 10000 for the destruction. The energy may end below zero (6 - 14), hence the test
    // for at most 0.
    EXPECT_EQ(g_pending_points, 28 * 50 + 10000);
}

// With the body destroyed, missiles and the beam still reach the satellite
// that survives and score its 1,000; a ball passes it by.
TEST_F(BossPlay, SatelliteOutlivesTheBodyForMissilesAndTheBeamNotForBalls)
{
    // The body and satellite 2 are out, so a hit below can only come from satellite 1.
    g_boss.NRJ = 0;
    g_boss.NRJSAT2 = 0;
    g_score_multiplier = 1;

    g_boss.NRJSAT1 = 1;
    g_pending_points = 0;
    EXPECT_EQ(boss_hit_test(0.8f, 0.5f, 1), 1);
    EXPECT_EQ(g_boss.NRJSAT1, 0);
    EXPECT_EQ(g_pending_points, 1000);

    g_boss.NRJSAT1 = 5;
    g_pending_points = 0;
    g_beam_x = 0.8f, g_beam_y = 0.5f;
    // The power is more than the 5 that are left, yet it is spent whole and the score is 1000,
    // with nothing added per point of power.
    g_beam_power = 9;
    boss_beam_contact();
    EXPECT_LE(g_boss.NRJSAT1, 0);
    EXPECT_EQ(g_beam_power, 0);
    EXPECT_EQ(g_pending_points, 1000);

    g_boss.NRJSAT1 = 5;
    g_pending_points = 0;
    Ball b = ball_resting(0.0f, 0.0f, 0);
    // The ball has the same place and speed that make it bounce off satellite 1 while the body
    // lives, so only the body's energy can explain that it passes.
    b.vx = 0.0f, b.vy = 0.01f;
    float x = 0.8f, y = 0.47f;
    boss_ball_contact(b, 0.8f, 0.469f, x, y, 0.1f);
    EXPECT_EQ(g_boss.NRJSAT1, 5);
    EXPECT_EQ(b.vy, 0.01f);
    EXPECT_EQ(g_pending_points, 0);
}

TEST_F(BossPlay, FireFollowsTirWithDecalsAndSkipsEmptyDirections)
{
    // At 1000 the fire roll succeeds on each call of boss_phase below, which makes the shots
    // countable.
    g_boss.fire_chance = 1000;
    g_paddle.x = 0.5f, g_paddle.y = 1.0f;
    g_boss.Tir = 1;
    boss_phase();
    ASSERT_EQ(g_particle_count, 1);
    EXPECT_EQ(g_particles[0].kind, 4);
    // The aim depends on where the paddle is, so the length of the speed is checked: a shot has
    // speed 0.005 whatever its direction.
    EXPECT_NEAR(std::hypot(g_particles[0].vx, g_particles[0].vy), 0.005f, 1e-7);
    EXPECT_EQ(g_boss.tir_active, 1);

    g_particle_count = 0;
    // A negative Tir fires that many shots from the tir entries, starting at index 0. The last
    // field, 0.1, puts the start off the centre: with rz at 90 the shot begins at (0.5, 0.5 -
    // 0.1).
    g_boss.Tir = -3;
    g_boss.rz = 90.0f;
    for (int i = 0; i < 3; ++i)
        g_boss.tir[i] = Tir{1.0f, 0.0f, 1.0f, 0.1f};
    boss_phase();
    ASSERT_EQ(g_particle_count, 3);
    EXPECT_NEAR(g_particles[2].x, 0.5f, 1e-6);
    EXPECT_NEAR(g_particles[2].y, 0.4f, 1e-6);

    g_particle_count = 0;
    // More shots are asked for than there are entries. The number has to be held to the eight of
    // the array, or the loop would read past its end.
    g_boss.Tir = -20;
    for (Tir& t : g_boss.tir)
        t = Tir{0.0f, 1.0f, 1.0f, 0.0f};
    g_boss.tir[5] = Tir{0.0f, 0.0f, 1.0f, 0.0f};
    boss_phase();
    EXPECT_EQ(g_particle_count, 7);  // eight shots, one without a direction

    // Aimed at a paddle right on the boss: no direction, no shot.
    g_particle_count = 0;
    g_boss.Tir = 1;
    g_paddle.x = g_boss.x, g_paddle.y = g_boss.y;
    boss_phase();
    for (int i = 0; i < g_particle_count; ++i)
        EXPECT_NE(g_particles[i].kind, 4);  // the contact's debris only
    // With no chance to fire, the next phase has to clear tir_active, which the earlier shots had
    // set.
    g_boss.fire_chance = 0;
    boss_phase();
    EXPECT_EQ(g_boss.tir_active, 0);
}

TEST_F(BossPlay, BeamFallsSixtyFramesAfterItsTriggerAndEmptiesTheEnergyInReach)
{
    g_boss.beam_chance = 2000;
    boss_phase();
    EXPECT_EQ(g_boss_beam_countdown, 90);
    // The chance goes back to 0 so that no new trigger can restart the countdown while the frames
    // are counted.
    g_boss.beam_chance = 0;
    // These 59 calls must not start the beam; the one after them, the 60th since the trigger, does
    // so from the boss's own height.
    for (int frame = 1; frame < 60; ++frame)
        boss_phase();
    EXPECT_EQ(g_boss_beam_on, 0);
    boss_phase();
    ASSERT_EQ(g_boss_beam_on, 1);
    EXPECT_EQ(g_boss_beam_y, 0.5f);

    // In reach but in the grace: it passes and ends below the view.
    g_respawn_grace = 1000;
    int frames = 0;
    while (g_boss_beam_on == 1 && frames < 100) {
        boss_phase();
        ++frames;
    }
    EXPECT_EQ(g_boss_beam_on, 0);
    EXPECT_GT(g_boss_beam_y, 1.5f);
    EXPECT_EQ(g_energy, 100.0f);

    struct Row {
        int grace;
        float paddle_x;
        float energy;
    } rows[] = {{0, 0.5f, 0.0f}, {0, 0.56f, 100.0f}, {5, 0.5f, 100.0f}};
    for (const Row& row : rows) {
        g_energy = 100.0f;
        g_respawn_grace = row.grace;
        g_paddle.x = row.paddle_x;
        // The beam is placed just above the paddle at 1.0, so that one phase brings it into reach.
        // A sideways distance of 0.06 is already too far, and any grace left spares the energy.
        g_boss_beam_on = 1;
        g_boss_beam_x = 0.5f;
        g_boss_beam_y = 0.95f;
        g_boss_beam_countdown = 0;
        boss_phase();
        EXPECT_EQ(g_energy, row.energy) << row.grace << " " << row.paddle_x;
        // A beam that empties the energy is used up at once, while one that misses goes on
        // falling.
        EXPECT_EQ(g_boss_beam_on, row.energy == 0.0f ? 0 : 1);
    }
}

TEST_F(BossPlay, DestroyedBossRunsNoScriptButItsFallingBeamGoesOn)
{
    // The script does nothing but count its own runs in entier1, so the field shows whether
    // boss_phase ran LOOP.
    ASSERT_TRUE(creature_program_compile(g_boss_program, "void LOOP()\n{\nTHIS.entier1 = THIS.entier1 + 1;\n}\n",
                                         BOSS_HOST_TABLE, BOSS_THIS_TABLE));
    boss_phase();
    EXPECT_EQ(g_boss.entier1, 1);
    g_boss.NRJ = 0;
    // A falling beam and a pending countdown are set together to show the difference once the body
    // is destroyed: the beam moves on from 0.6 to 0.625, while the countdown is dropped, so no new
    // beam can follow.
    g_boss_beam_on = 1;
    g_boss_beam_y = 0.6f;
    g_boss_beam_countdown = 50;
    boss_phase();
    EXPECT_EQ(g_boss.entier1, 1);
    EXPECT_FLOAT_EQ(g_boss_beam_y, 0.625f);
    EXPECT_EQ(g_boss_beam_countdown, 0);

    // Without a boss the beam is cleared.
    g_level.boss = 0;
    boss_phase();
    EXPECT_EQ(g_boss_beam_on, 0);
}

TEST_F(BossPlay, PaddleInsideAZoneLosesFortyAFrameEvenInGrace)
{
    // The grace is on for all rows, so a loss of energy shows that contact with the boss takes no
    // notice of it.
    g_respawn_grace = 100;
    struct Row {
        float x, y;
        float energy;
    } rows[] = {
        {0.5f, 0.585f, 60.0f},   // body at 0.9 x radius
        {0.5f, 0.595f, 100.0f},  // outside it
        {0.8f, 0.559f, 60.0f},   // satellite at 1.2 x radius
        {0.8f, 0.565f, 100.0f},  // outside it
    };
    // Body: 0.9 x 0.1 = 0.09, so a distance of 0.085 hurts and 0.095 does not. Satellite: 1.2 x
    // 0.05 = 0.06, so 0.059 hurts and 0.065 does not. One frame of contact leaves 100 - 40 = 60.
    for (const Row& row : rows) {
        g_energy = 100.0f;
        g_paddle.x = row.x, g_paddle.y = row.y;
        boss_phase();
        EXPECT_FLOAT_EQ(g_energy, row.energy) << row.x << " " << row.y;
    }
    g_paddle.x = 0.5f, g_paddle.y = 0.5f;
    // Three frames in contact go 100, 60, 20 and then 0, since the energy stops there and does not
    // reach -20.
    g_energy = 100.0f;
    boss_phase();
    boss_phase();
    boss_phase();
    EXPECT_EQ(g_energy, 0.0f);
}

TEST_F(BossPlay, MissileOnBodyAndSatelliteHurtsBothAndIsRemovedOnce)
{
    g_boss.sat1_x = 0.1f;
    missile_add(1, 0.56f, 0.51f);
    // The second missile is far from every zone and has to survive. Removing the first one twice
    // would take this one too, so the count and the x at index 0 are both checked.
    missile_add(1, 0.1f, 2.0f);
    missiles_update(1.0f);
    EXPECT_EQ(g_boss.NRJ, 19);
    EXPECT_EQ(g_boss.NRJSAT1, 19);
    EXPECT_EQ(g_missile_count, 1);
    EXPECT_EQ(g_missiles[0].x, 0.1f);
}

TEST_F(BossPlay, LevelEndsOnlyOnceTheBossIsDestroyed)
{
    g_mouse_x = 320, g_mouse_y = 240;
    g_paddle.x = 0.5f, g_paddle.y = 0.95f;
    for (int nrj : {5, 0}) {
        g_boss.NRJ = nrj;
        // g_run_out and the ball list are set again for each energy, since the frame logic changes
        // them.
        g_run_out = 0;
        g_ball_count = 0;
        g_balls[g_ball_count++] = ball_resting(0.5f, 0.9f, 1000);
        play_frame_logic_second();
        // While the boss has energy the run-out must not start; with none left it stands at 99
        // after the same single frame.
        EXPECT_EQ(g_run_out, nrj > 0 ? 0 : 99) << nrj;
    }
}

}  // namespace
