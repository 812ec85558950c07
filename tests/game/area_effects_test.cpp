/*
 * Drives the missiles, guns, charged beam, particles, aim pulse, wave and fire wall through their
 * update functions and checks the global game state they leave behind. Each test sets the globals
 * and bricks it needs, calls an update with a frame factor f, and compares counts, points and
 * positions. Positions are in field units with y growing downward; a cell is 1/40 wide and 1/30
 * high, so 20.5f / 40.0f is the middle of column 20. Many expected numbers build on the starting
 * values of the fixture, such as a paddle centred at x 0.5.
 */
#include "game/area_effects.h"

#include <gtest/gtest.h>

#include "engine/core/input_state.h"
#include "game/brick_types.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_state.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/play_logic_fixture.h"

namespace {

using AreaEffects = PlayLogicTest;

// A missile climbs 0.01 per unit of f, which is 0.15 rows a frame here: 60.9, 60.75, 60.6, 60.45.
// It therefore hits the same cell three times, and only the breaking hit uses up the missile.
TEST_F(AreaEffects, MissileDamagesItsCellEveryFrameAndBreaksItOnTheThird)
{
    put_brick(6, 20, 60, 3);
    missile_add(1, 20.5f / 40.0f, 60.9f / 30.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        missiles_update(0.5f);  // stays within row 60
        if (frame < 3) {
            EXPECT_EQ(g_pending_points, 50 * frame) << frame;
            EXPECT_EQ(g_missile_count, 1);
            EXPECT_EQ(g_brick_break_count, frame);
        }
    }
    EXPECT_EQ(g_pending_points, 50 * 3 + 50);  // the third hit, then the break
    EXPECT_EQ(g_missile_count, 0);
    EXPECT_LT(cell_at(g_level, 20, 60).hits, 0);
    EXPECT_EQ(g_rise_check, 1);
}

// A cell with negative hits is already breaking and must not stop a missile. At 0.3 rows a frame,
// row 50 is reached after 31 frames; the limit of 40 only keeps a missile that never stops from
// looping forever.
TEST_F(AreaEffects, MissilePassesBreakingCellsAndStopsAtUnbreakableOnes)
{
    put_brick(6, 10, 59, -4);
    put_brick(6, 10, 50, 20000);
    missile_add(1, 10.5f / 40.0f, 60.1f / 30.0f);
    for (int frame = 0; frame < 40 && g_missile_count > 0; ++frame) missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 0);
    EXPECT_EQ(cell_at(g_level, 10, 50).hits, 20000);
    EXPECT_EQ(g_pending_points, 0);
}

// The step of 2.1 rows ends at row 57.4. Testing the end position alone would skip the unbreakable
// brick in row 58 and hit the one in row 57, so the untouched brick there proves that crossed rows
// are visited in order.
TEST_F(AreaEffects, FastMissileStopsAtTheFirstRowItCrosses)
{
    // f 7 moves 0.07 a frame, past more than two rows.
    put_brick(6, 10, 58, 20000);
    put_brick(6, 10, 57, 1);
    missile_add(1, 10.5f / 40.0f, 59.5f / 30.0f);
    missiles_update(7.0f);
    EXPECT_EQ(g_missile_count, 0);
    EXPECT_EQ(cell_at(g_level, 10, 57).hits, 1);
    EXPECT_EQ(g_pending_points, 0);
}

// Without collision the limit is the top of the field, here crossed from 0.005 to -0.005. With
// collision it follows the camera: at camera 2.0 the missile survives at 1.805 and is gone at
// 1.795.
TEST_F(AreaEffects, MissileLeavesAtTheTopOrAboveTheViewWithCollision)
{
    missile_add(1, 0.5f, 0.005f);
    missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 0);
    g_setting_collision = 1;
    g_camera_y = 2.0f;
    missile_add(1, 0.5f, 1.815f);
    missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 1);
    missiles_update(1.0f);
    EXPECT_EQ(g_missile_count, 0);
}

// Shot offsets scale with the paddle width, so level 2 at width 2.0 fires from 0.455 and 0.545.
// The order inside each row matters, because missiles are compared by index.
TEST_F(AreaEffects, GunsTable)
{
    g_paddle.target_width = 2.0f;
    g_paddle.y_offset = -0.1f;
    const std::vector<std::vector<float>> offsets = {{0.0f},
                                                     {-0.0225f, 0.0225f},
                                                     {0.0f, -0.0225f, 0.0225f},
                                                     {-0.0225f, 0.0225f, -0.051f, 0.051f},
                                                     {0.0f, -0.051f, 0.051f, -0.0225f, 0.0225f}};
    for (int level = 1; level <= 5; ++level) {
        g_missile_count = 0;
        g_gun_level = level;
        g_left_click = 1;
        guns_fire();
        EXPECT_EQ(g_left_click, 0);
        ASSERT_EQ(g_missile_count, level);
        for (int k = 0; k < level; ++k) {
            EXPECT_FLOAT_EQ(g_missiles[k].x, 0.5f + offsets[level - 1][k] * 2.0f);
            EXPECT_FLOAT_EQ(g_missiles[k].y, 3.78f);
            EXPECT_EQ(g_missiles[k].hits_left, 1);
        }
    }
    guns_fire();  // no click: nothing
    EXPECT_EQ(g_missile_count, 5);
    // Level 5 is still set, but only two slots are free, so the volley is cut short instead of
    // running past the array.
    g_missile_count = MISSILE_CAPACITY - 2;
    g_left_click = 1;
    guns_fire();
    EXPECT_EQ(g_missile_count, MISSILE_CAPACITY);
}

TEST_F(AreaEffects, BeamLevelsAndPowers)
{
    // Each half unit of width above 1.0 adds a beam level, and each level adds 14 power, from 14
    // up to 70.
    const std::pair<float, int> widths[] = {{1.0f, 0}, {1.5f, 1}, {2.0f, 2}, {2.5f, 3}, {3.0f, 4}};
    for (auto [width, level] : widths) {
        g_paddle.target_width = width;
        // One more frame at f 1 would carry the charge to 100.4; it is held at 100, the beam
        // starts and the direction turns to draining.
        g_gigablitz_charge = 99.9f;
        g_gigablitz_dir = 1;
        gigablitz_update(1.0f);
        EXPECT_EQ(g_beam_level, level);
        EXPECT_EQ(g_beam_power, 14 * (level + 1));
        EXPECT_EQ(g_beam_on, 1);
        EXPECT_EQ(g_gigablitz_dir, -1);
        EXPECT_EQ(g_gigablitz_charge, 100.0f);
    }
    g_paddle.y_offset = 0.1f;
    g_gigablitz_charge = 99.9f;
    g_gigablitz_dir = 1;
    gigablitz_update(1.0f);
    EXPECT_FLOAT_EQ(g_beam_x, 0.5f);
    EXPECT_FLOAT_EQ(g_beam_y, 3.95f);
}

// Charging gains 0.5 and costs 0.25 energy per unit of f, so 20 units give charge 10 and energy
// 45. Draining loses charge at the same rate without giving energy back, and at energy 10 charging
// takes nothing more.
TEST_F(AreaEffects, ChargeGrowsWhileHeldAndDrainsAfterARelease)
{
    g_energy = 50.0f;
    g_gigablitz_dir = 1;
    for (int i = 0; i < 10; ++i) gigablitz_update(2.0f);
    EXPECT_FLOAT_EQ(g_gigablitz_charge, 10.0f);
    EXPECT_FLOAT_EQ(g_energy, 45.0f);
    g_gigablitz_dir = -1;
    gigablitz_update(2.0f);
    EXPECT_FLOAT_EQ(g_gigablitz_charge, 9.0f);
    EXPECT_FLOAT_EQ(g_energy, 45.0f);
    g_energy = 10.0f;
    g_gigablitz_dir = 1;
    gigablitz_update(1.0f);
    EXPECT_FLOAT_EQ(g_energy, 10.0f);
}

// With one-hit bricks everywhere, each break costs one unit of power and earns 50 points, so the
// beam ends by running out of power, not by leaving the field.
TEST_F(AreaEffects, LevelZeroBeamBreaksFourteenCellsThenGoesOff)
{
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) put_brick(6, column, row, 1);
    g_beam_on = 1;
    g_beam_level = 0;
    g_beam_power = 14;
    g_beam_x = 0.5f;
    g_beam_y = 3.0f;
    int substeps = 0;
    while (g_beam_on && substeps < 1000) {
        beam_flight(0.1f);
        ++substeps;
    }
    EXPECT_EQ(g_beam_on, 0);
    EXPECT_EQ(g_pending_points, 14 * 50);
    EXPECT_EQ(g_beam_power, 0);
}

// The beam rises 0.04 per unit of the step. In the last case it goes from 1.81 to 1.77, past the
// limit above the camera.
TEST_F(AreaEffects, BeamFlightAndItsLimits)
{
    g_beam_on = 1;
    g_beam_power = 14;
    g_beam_y = 2.0f;
    beam_flight(0.5f);
    EXPECT_FLOAT_EQ(g_beam_y, 1.98f);
    g_beam_y = 0.01f;
    beam_flight(0.5f);
    EXPECT_EQ(g_beam_on, 0);
    g_setting_collision = 1;
    g_camera_y = 2.0f;
    g_beam_on = 1;
    g_beam_y = 1.81f;
    beam_flight(1.0f);
    EXPECT_EQ(g_beam_on, 0);
}

TEST_F(AreaEffects, ShotsAndParticleAgeing)
{
    g_camera_y = 3.0f;
    g_view_height = 1.0f;
    g_energy = 50.0f;
    particle_add_kind4(1.0f, 0.5f, 3.92f, 0.0f, 0.0f);  // inside the outline
    particles_update(1.0f);
    EXPECT_EQ(g_energy, 40.0f);
    EXPECT_EQ(g_particle_count, 16);  // the shot gone, its debris there
    particles_clear();
    // During the grace period the same shot neither costs energy nor disappears.
    g_respawn_grace = 5;
    particle_add_kind4(1.0f, 0.5f, 3.92f, 0.0f, 0.0f);
    particles_update(1.0f);
    EXPECT_EQ(g_energy, 40.0f);
    EXPECT_EQ(g_particle_count, 1);
    particles_clear();
    particle_add_kind4(1.0f, 0.2f, 4.005f, 0.0f, 0.0f);  // below camera + view height
    g_firewall_timer = 1;
    particle_add_kind4(1.0f, 0.2f, 3.78f, 0.0f, 0.0f);  // below the fire wall line 3.7666667
    particle_add_kind4(1.0f, 0.2f, 3.76f, 0.0f, 0.001f);
    particles_update(1.0f);
    ASSERT_EQ(g_particle_count, 1);
    EXPECT_FLOAT_EQ(g_particles[0].y, 3.761f);

    particles_clear();
    // The first arguments are chosen near each kind's limit: kinds 0 and 3 vanish in the first
    // update, while kind 5 lasts exactly one longer.
    particle_add_kind5(4.92f, 0.5f, 1.0f, 0.0f, 0.0f);
    particle_add_kind0(0.2f, 0.5f, 1.0f);
    particle_add_kind3(0.17f, 0.5f, 1.0f, 0.0f, 0.0f);
    particles_update(1.0f);
    ASSERT_EQ(g_particle_count, 1);
    EXPECT_EQ(g_particles[0].kind, 5);
    particles_update(1.0f);
    EXPECT_EQ(g_particle_count, 0);
}

// Both steps overshoot an end. The pulse is held at exactly 64 or 0 and the excess is dropped, not
// reflected.
TEST_F(AreaEffects, AimPulseTurnsAtBothEnds)
{
    EXPECT_EQ(g_aim_pulse, 16.0f);
    aim_pulse_update(50.0f);
    EXPECT_EQ(g_aim_pulse, 64.0f);
    EXPECT_EQ(g_aim_pulse_dir, -1.0f);
    aim_pulse_update(70.0f);
    EXPECT_EQ(g_aim_pulse, 0.0f);
    EXPECT_EQ(g_aim_pulse_dir, 1.0f);
}

TEST_F(AreaEffects, WaveRadiusAndSweptBand)
{
    g_wave_timer = 70.0f;
    g_wave_radius_prev = 0.01f;
    wave_update(3.0f);
    // The timer falls from 70 to 67 and the new radius, about 0.053, is stored as the start of the
    // next frame's sweep.
    EXPECT_NEAR(g_wave_radius_prev, 1.01f - 67.0f / 70.0f, 1e-6f);
    // At f 3 the ring grows by 3/70 a frame; a distance between the last
    // frame's and this frame's bands is still swept.
    const float r_prev = 0.2f, r = 0.2f + 3.0f / 70.0f;
    EXPECT_TRUE(wave_band_hit(0.2f + 0.035f, r_prev, r));
    EXPECT_FALSE(wave_band_hit(r_prev - 0.025f, r_prev, r));
    EXPECT_FALSE(wave_band_hit(r + 0.025f, r_prev, r));
}

TEST_F(AreaEffects, FireWallFlamesAlongThePaddle)
{
    g_firewall_timer = 2;
    fire_wall_update();
    EXPECT_EQ(g_firewall_timer, 1);
    ASSERT_EQ(g_particle_count, 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(g_particles[i].kind, 1);
        EXPECT_GE(g_particles[i].x, 0.0f);
        EXPECT_LE(g_particles[i].x, 1.0f);
        EXPECT_FLOAT_EQ(g_particles[i].y, 3.9f - 0.10000001f);
        EXPECT_GE(g_particles[i].size, 0.7f);
    }
    // The last six flames gather around the paddle; the first eight only have to lie within the
    // field.
    for (int i = 8; i < 14; ++i) EXPECT_NEAR(g_particles[i].x, 0.5f, 0.1f);
}

} // namespace
