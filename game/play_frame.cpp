// The play frame.
#include "game/play_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/area_effects.h"
#include "game/ball_substeps.h"
#include "game/boss_play.h"
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/capsules.h"
#include "game/debris.h"
#include "game/creature_scripts.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_warp.h"
#include "game/object_lists.h"
#include "game/particles.h"
#include "game/play_draw.h"
#include "game/play_sound.h"
#include "game/play_state.h"
#include "game/sparkles.h"
#include "game/thunder.h"
#include "sound/music_player.h"

namespace {

// Runs one frame of play as two halves of game logic with the drawing between them. The first half
// fixes the frame factor that later movement uses, handles death and the new ball, and ends by
// placing the camera for the drawing. The second half moves the objects, lets the paddle climb,
// and tests for the end of the level before it pays out points. A result other than PLAY_CONTINUE
// leaves the frame at once, so the steps after it do not run. The halves share the play globals,
// and many steps rely on values set by an earlier one.
constexpr float RESTING = 0.00001f;
constexpr float CLIMB_SPEED = 0.005f;
constexpr float CLIMB_TOP = 0.95f;
constexpr float RISE_LIMIT = 0.045f;
constexpr float MOUSE_SCALE = 0.00066666666f;

void frame_start()
{
    g_gun_level = std::min(g_gun_level, 5);
    if (g_multiplier_timer > 0) --g_multiplier_timer;
    if (g_respawn_grace > 0) --g_respawn_grace;
    // The cycle takes the 21 values 0 to 20; the wall's blinking is drawn from it.
    if (++g_blink_cycle > 20) g_blink_cycle = 0;
    g_music_level_meter = 0;
    if (g_level_banner_timers[0] > 0) --g_level_banner_timers[0];
    // Once started, this timer never runs out here: on dropping to 49 it jumps to 149, so it loops
    // until something sets it to 0.
    if (g_level_banner_timers[1] > 0 && --g_level_banner_timers[1] < 50) g_level_banner_timers[1] += 100;
    g_rise_check = 0;
}

void level_first_frame()
{
    input_recentre_cursor();
    // Energy, balls and death timer all go to 0 together, so the death check sees nothing to
    // explode and new_ball sets up the ball later in the same frame.
    g_energy = 0.0f;
    g_death_timer = 0;
    g_ball_count = 0;
    g_paddle.x = 0.5f;
    g_paddle.y = 3.9f;
    g_paddle.vx = 0.0f;
    g_camera_y = 3.0f;
    g_level_first_frame = 0;
    g_level_fade = 100;
    g_level_jump = 0;
    std::fill(std::begin(g_gem_spin), std::end(g_gem_spin), 0.0f);
    enemy_queue_clear();
    timer_reset();
    g_helper_active = 0;
}

void breaking_bricks()
{
    // The flags let a brick of several cells advance only once a frame; without them it would
    // break faster the larger it is.
    std::fill(std::begin(g_brick_drawn), std::end(g_brick_drawn), uint8_t{0});
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const BrickCell& cell = g_level.cells[grid_index(column, row)];
            if (cell.id == BRICK_CELL_EMPTY || cell.hits >= 1)
                continue;
            const uint32_t serial = brick_id_serial(cell.id);
            if (serial < BRICK_SERIAL_SLOTS) {
                if (g_brick_drawn[serial])
                    continue;
                g_brick_drawn[serial] = 1;
            }
            // Breaking bricks count up towards 0 and go once they reach -2: from -5 the steps are
            // -4, -3 and -2, and the next frame removes the brick.
            if (cell.hits < -2)
                grid_add_hits(g_level.cells, column, row, 1);
            else
                play_brick_remove(column, row);
        }
}

void timing()
{
    // The factor divides further on, in the frame rate here and in the break damage, so it is held
    // to its range before anything uses it.
    const float f = play_frame_factor_hold(timer_frame_factor());
    g_frame_factor = f;
    if (g_second_tick)
        g_rise_check = 1;
    g_substep_factor = f / g_ball_substeps;
    g_ball_pulse += 0.3f * f;
    g_gem_spin[0] += f;
    g_gem_spin[1] += 2.0f * f;
    g_gem_spin[2] += f;
    g_shine_phase += 0.1f * f;
    if (g_shine_phase > 10.0f)
        g_shine_phase = 0.0f;
    // A factor of 1 stands for 70 frames a second, and a factor of 2 gives 35. Timers measured in
    // seconds use this estimate, which stays at 10 or more.
    g_frame_rate = std::max(10, static_cast<int>(70.0f / f));
}

void paddle_looks(float f)
{
    g_paddle_look_fade = std::min(g_paddle_look_fade + 0.05f * f, 1.0f);
    g_paddle_glow_fade = std::min(g_paddle_glow_fade + 0.05f * f, 1.0f);
    // Guns add 2 and a paddle that does not hold adds 1: guns with hold give 2, no guns and no
    // hold give 1.
    g_paddle_look = (g_gun_level > 0 ? 2 : 0) + (g_hold != 1 ? 1 : 0);
}

// Steps 9 and 10; true on game over.
bool explosion_and_death()
{
    // This is true when just one of energy and balls is gone: the last ball lost, or the energy
    // used up with balls in play. The timer test keeps a running death from starting again.
    if ((g_energy > 0.0f) != (g_ball_count > 0) && g_death_timer == 0) {
        play_sound(g_snd_big_explosion);
        g_energy = 0.0f;
        g_ball_count = 0;
        paddle_explosion();
        g_death_start = std::max(1, g_frame_rate / 2);
        // Half a second of frames: 35 at a rate of 70. The step below already takes one off in
        // this frame.
        g_death_timer = std::max(1, static_cast<int>(static_cast<float>(g_frame_rate) * 0.5f));
        g_blast_x = g_paddle.x;
        g_blast_y = g_paddle.y + g_paddle.y_offset;
    }
    if (g_death_timer > 0 && --g_death_timer == 0) {
        g_ball_count = 0;
        g_energy = 0.0f;
        --g_lives;
        g_level_banner_timers[0] = 0;
        g_level_banner_timers[1] = 0;
        std::fill(std::begin(g_gems), std::end(g_gems), 0);
        // The life is taken when the ring ends, and only a count below 0 ends the game, so play
        // goes on with 0 lives left.
        if (g_lives < 0)
            return true;
    }
    return false;
}

float overlay_fade(int timer, int& fade_in)
{
    const float rate = static_cast<float>(g_frame_rate);
    // In its last second the overlay fades with the timer: at a rate of 70, timer 35 gives 0.5 and
    // timer 0 gives 0. This goes before the fade-in, which does not count down meanwhile.
    if (static_cast<float>(timer) < rate)
        return static_cast<float>(timer) / rate;
    if (fade_in > 0) {
        // The fade-in counter runs down from its start: at a rate of 70, 70 left gives 0 and 35
        // left gives 0.5.
        const float fade = 1.0f - std::min(1.0f, static_cast<float>(fade_in) / rate);
        --fade_in;
        return fade;
    }
    return 1.0f;
}

void malus_overlays()
{
    g_freeze_fade = overlay_fade(g_freeze_timer, g_freeze_fade_in);
    g_invert_fade = overlay_fade(g_invert_timer, g_invert_fade_in);
    if (g_ice == 1)
        g_ice_fade = std::min(g_ice_fade + 0.05f, 1.0f);
}

void new_ball()
{
    // No ball appears while the death ring is running. The death step goes first in the frame, so
    // a new ball comes in the very frame the ring ends.
    if (g_ball_count != 0 || g_death_timer != 0)
        return;
    // Five seconds of frames, with the rate held to 80: a rate of 70 gives 350.
    g_respawn_grace = std::min(g_frame_rate, 80) * 5;
    g_score_multiplier = 1;
    g_gigablitz_dir = 0;
    g_paddle_look_fade = 0.0f;
    g_paddle_glow_fade = 0.0f;
    // With -1 the drawing has no old look to fade out from.
    g_paddle_look_previous = -1;
    g_freeze_fade = g_invert_fade = g_ice_fade = 0.0f;
    g_energy = 100.0f;
    g_gigablitz_charge = 0.0f;
    g_freeze_timer = 0;
    g_invert_timer = 0;
    g_hold = g_paddle_vertical = g_helper_active = g_wall_timer = g_ice = 0;
    g_balls[0] = ball_resting(g_paddle.x + 0.05f, g_paddle.y - 0.025f, std::min(20 * g_frame_rate, 2000));
    g_ball_count = 1;
    g_missile_count = g_brick_break_count = g_capsule_count = 0;
    particles_clear();
    g_wave_timer = 0.0f;
    g_firewall_timer = 0;
    // Setting the check here lets the paddle start to climb in this frame, without waiting for the
    // next second tick.
    g_rise_check = 1;
    g_paddle.y_offset = 0.0f;
    g_paddle.target_width = 1.0f;
    g_paddle.width = 1.0f;
    g_paddle.vy = 0.0f;
    g_gun_level = 0;
    g_helper_paddle.x = g_paddle.x;
    g_helper_paddle.target_width = 1.0f;
    g_helper_paddle.width = 1.0f;
    play_sound(g_snd_game_start);
}

void energy_regeneration(float f)
{
    if (g_ball_count > 0 && g_energy > 0.0f && g_energy < 100.0f) {
        // A wider paddle recovers more slowly. At factor 1 a target width of 1 gives 0.75 squared
        // times 0.4, or 0.225 a frame; a width of 2 gives 0.1.
        const float k = (4.0f - g_paddle.target_width) * 0.25f;
        g_energy = std::min(g_energy + k * k * 32.0f * f * 0.0125f, 100.0f);
    }
}

void gigablitz_direction()
{
    const int held = g_right_click == 1 ? 1 : -1;
    if (g_gigablitz_charge <= 0.0f) {
        g_gigablitz_charge = 0.0f;
        g_gigablitz_dir = held;
    } else if (g_gigablitz_dir >= 0) {
        // The direction can follow the button only while it is not negative. Once released, it
        // stays at -1 until the charge is used up, so pressing again with charge left has no
        // effect.
        g_gigablitz_dir = held;
    }
}

void brick_breaks_and_width(float f)
{
    for (int i = 0; i < g_brick_break_count;) {
        g_brick_breaks[i].time_left -= f;
        // The index stays put after a removal, because the slot may now hold an entry not yet
        // looked at.
        if (g_brick_breaks[i].time_left < 0.0f)
            brick_break_remove(i);
        else
            ++i;
    }
    // The step is per frame, not scaled by the factor: growing from 1 to 2 takes 200 frames. The
    // min and max stop the width at its target instead of swinging about it.
    if (g_paddle.width < g_paddle.target_width)
        g_paddle.width = std::min(g_paddle.width + 0.005f, g_paddle.target_width);
    if (g_paddle.width > g_paddle.target_width)
        g_paddle.width = std::max(g_paddle.width - 0.005f, g_paddle.target_width);
}

void clearing_line()
{
    const float line = g_paddle.y - (boss_present() ? 0.08f : 0.37f);
    // With the paddle at 2.0 and no boss the line is 1.63, which gives row 48; with a boss it is
    // 1.92, row 57. Every brick from that row down is broken.
    const int first = std::max(0, static_cast<int>((line - 1.0f / 60.0f) * 30.0f));
    for (int row = first; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const BrickCell& cell = g_level.cells[grid_index(column, row)];
            if (cell.id == BRICK_CELL_EMPTY)
                continue;
            debris_burst(16, static_cast<float>(column) * GRID_CELL_WIDTH, static_cast<float>(row) / 30.0f);
            // The extra damage takes the brick below 0 by the length of a whole break. Bricks
            // already breaking are left alone, or their countdown would start again.
            if (cell.hits > 0)
                grid_damage_brick(g_level.cells, column, row, cell.hits + g_break_damage);
        }
}

void paddle_rise(float f)
{
    if (!(g_paddle.y > 0.9501f))
        return;
    const float p8 = brick_band_percent(g_level.cells, g_paddle.y - 0.8f, 1.0f, g_view_height);
    // A climb starts only on a frame with the rise check set and less than 5 percent in the wider
    // band. Once started, it goes on between checks until either band fills up.
    if (g_rise_check && p8 < 5.0f)
        g_paddle.rising = 1;
    else if (g_paddle.rising != 1)
        return;
    const float p6 = brick_band_percent(g_level.cells, g_paddle.y - 0.6f, 1.0f, g_view_height);
    if (p8 >= 5.0f || p6 >= 0.01f) {
        g_paddle.rising = 0;
        return;
    }
    g_paddle.rising = 1;
    // The climb stays under the outline's height less a ball's move, so the
    // paddle never passes over a ball.
    const float climb = std::min(f * CLIMB_SPEED, std::max(RISE_LIMIT - g_ball_speed_max * f / 10.0f, 0.0f));
    g_paddle.y = std::max(g_paddle.y - climb, CLIMB_TOP);
    clearing_line();
}

void mouse_control()
{
    g_cursor_captured = 1;
    if (g_gigablitz_dir > 0 || !(g_energy > 0.0f))
        return;
    // A mouse at the centre, 320, leaves vx as it was, while the vertical centre, 240, sets vy to
    // 0. A mouse x of 380 gives a speed of 0.04.
    if (g_mouse_x != 320)
        g_paddle.vx = static_cast<float>(g_mouse_x - 320) * MOUSE_SCALE;
    if (g_paddle_vertical == 1)
        g_paddle.vy = g_mouse_y == 240 ? 0.0f : static_cast<float>(g_mouse_y - 240) * MOUSE_SCALE;
}

// Steps 30 and 31; the frame's result when the level ends, else 0.
int level_end()
{
    // A requested jump is tested first and sets the longer run-out, which keeps the cleared-level
    // test below from replacing it. Both tests need g_run_out at 0, so a running countdown is not
    // restarted.
    if (g_level_jump != 0 && g_run_out == 0) {
        g_run_out_jump = 1;
        g_run_out = 200;
    }
    if (g_paddle.y < 1.0f && g_run_out == 0) {
        g_run_out_jump = 0;
        if ((brick_band_count(g_level.cells, 0.0f, 1.0f, 1.0f) == 0 && !boss_alive()) || g_bonus_level)
            g_run_out = 100;
    }
    if (g_level_fade > 0)
        --g_level_fade;
    if (g_run_out > 0) {
        for (int i = 0; i < g_ball_count; ++i) {
            // Over a run-out of 100 frames the balls slow to about 13 percent of their speed.
            g_balls[i].vx *= 0.98f;
            g_balls[i].vy *= 0.98f;
        }
        if (--g_run_out == 0)
            return g_level_jump != 0 ? g_level_jump : PLAY_NEXT_LEVEL;
    }
    return PLAY_CONTINUE;
}

void scoring()
{
    if (g_pending_points < 11) {
        g_score += g_pending_points;
        g_pending_points = 0;
    } else {
        // Points are paid out a tenth at a time so that the score rolls up: 250 pays 25, then 22
        // of the remaining 225. Below 11 the rest is paid at once, since a tenth of less than 10
        // would be 0 and never finish.
        const int part = g_pending_points / 10;
        g_score += part;
        g_pending_points -= part;
    }
    if (g_score > g_extra_life_score) {
        play_sound(g_snd_paddle_jingle);
        g_extra_life_score += 100000;
        ++g_lives;
    }
}

} // namespace

float play_frame_factor_hold(float f)
{
    if (!(f >= FRAME_FACTOR_MIN))
        return FRAME_FACTOR_MIN;  // NaN included
    return std::min(f, FRAME_FACTOR_MAX);
}

void paddle_explosion()
{
    const float x = g_paddle.x;
    const float y = g_paddle.y + g_paddle.y_offset;
    constexpr float SPEED = 0.00066666666f;
    for (int i = 0; i < 50; ++i) {
        // Each random number goes into its own variable to fix the order of the calls. As
        // arguments of one call their order would be up to the compiler, and the same sequence
        // could give another explosion.
        const int size = game_rand() % 300;
        const int dx = game_rand() % 20;
        const int dy = game_rand() % 20;
        const int vx = game_rand() % 16;
        const int vy = game_rand() % 16;
        particle_add_kind2(static_cast<float>(size + 150) * 0.0125f, x + static_cast<float>(dx - 10) * 0.005f,
                           y + static_cast<float>(dy - 10) * 0.0011111111f, static_cast<float>(vx - 8) * SPEED,
                           static_cast<float>(vy - 8) * SPEED);
    }
    for (int i = 0; i < 20; ++i) {
        const int size = game_rand() % 300;
        const int dx = game_rand() % 20;
        const int dy = game_rand() % 20;
        const int vx = game_rand() % 16;
        const int vy = game_rand() % 16;
        const float s = static_cast<float>(size + 150) * 0.005f;
        const float px = x + static_cast<float>(dx - 10) * 0.005f;
        const float py = y + static_cast<float>(dy - 10) * 0.0011111111f;
        const float pvx = static_cast<float>(vx - 8) * SPEED;
        const float pvy = static_cast<float>(vy - 8) * SPEED;
        // Both kinds get the same place and speed, so each pair travels together.
        particle_add_kind3(s, px, py, pvx, pvy);
        particle_add_kind2(s, px, py, pvx, pvy);
    }
}

void play_camera_update(bool collision_rule)
{
    float lowest = 0.0f, speed = 0.0f;
    bool any = false;
    for (int i = 0; i < g_ball_count; ++i)
        if (!any || g_balls[i].y > lowest) {
            any = true;
            lowest = g_balls[i].y;
            // The camera follows the lowest ball at that ball's own vertical speed. Without a ball
            // the speed is 0, and only the limits below can move the camera.
            speed = std::fabs(g_balls[i].vy);
        }
    const float f = g_frame_factor;
    // Between the two tests lies a dead zone. For a ball at 2.0 the camera rests between 1.5 and
    // 2.1, or up to 2.4 with the collision rule.
    if (collision_rule ? g_camera_y > lowest + 0.4f : lowest + 0.1f < g_camera_y)
        g_camera_y -= speed * f;
    if (lowest - 0.5f > g_camera_y)
        g_camera_y += speed * f;
    g_camera_y = std::min(g_camera_y, g_paddle.y - 0.9f);
    g_view_zoom = (g_paddle.y + 1.0f / 6.0f - g_camera_y) * 1.1f;
    const float before_hold = g_camera_y;
    g_camera_y = std::max(g_camera_y, -0.05f);
    // The height uses the camera from before the top limit, so stopping the camera at -0.05 does
    // not shorten the view.
    g_view_height = (g_paddle.y - before_hold) * 1.1f + 0.175f;
    g_view_top_edge = g_camera_y - 0.1f - (g_view2d.perspective ? g_view2d.tilt * 0.006666667f : 0.0f);
}

int play_frame_logic_first()
{
    frame_start();
    if (g_level_first_frame == 1)
        level_first_frame();
    // The old positions are saved before anything moves in this frame.
    g_wall.prev_x = g_wall.x;
    g_paddle.prev_x = g_paddle.x;
    g_helper_paddle.prev_x = g_helper_paddle.x;
    if (g_paddle_vertical == 0 && std::fabs(g_paddle.y_offset) > RESTING)
        g_paddle.y_offset *= 0.9f;
    breaking_bricks();
    timing();
    const float f = g_frame_factor;
    thunderbolts_update(f);
    // The value can rise but not fall here: at factor 2 the quotient is 16, yet an earlier 32
    // stays. Breaking bricks fade by their share of this number, so lowering it in mid-break would
    // make them jump.
    g_break_damage = std::clamp(std::max(g_break_damage, static_cast<int>(32.0f / f)), 5, 32);
    enemy_spawn_check();
    g_delta_t = f;
    game_sounds_tick();
    bricks_update(f);
    paddle_looks(f);
    if (explosion_and_death())
        return PLAY_GAME_OVER;
    malus_overlays();
    new_ball();
    play_camera_update(g_setting_collision != 0);
    return PLAY_CONTINUE;
}

void play_frame_draw()
{
    const float zoom = g_view_zoom;
    const float w = g_paddle.width;
    // The view slides with the paddle across the 0.07 of the field that does not fit. At zoom 1
    // and width 1 the paddle at 0.05 gives origin 0, at 0.5 gives 0.035 and at 0.95 gives 0.07,
    // where the view ends at the field's right edge.
    const float origin_x = (g_paddle.x - w * 0.05f) * zoom * 0.069999993f / (1.0f - w * 0.1f) - (zoom - 1.0f) * 0.5f;
    g_view2d.set_virtual_size(zoom * 0.93f, g_view_height);
    g_view2d.set_origin(origin_x, g_camera_y - 0.1f);
    play_draw_background();
    g_renderer.near_clip = 0.1f;
    g_renderer.far_clip = 5.0f;
    g_renderer.set_perspective();
    sparkles_draw(g_frame_factor);
    // The size and origin are set again because the perspective and the sparkles come in between,
    // and the field must line up with the background.
    g_view2d.set_virtual_size(zoom * 0.93f, g_view_height);
    g_view2d.set_origin(origin_x, g_camera_y - 0.1f);
    play_draw_field();
}

int play_frame_logic_second()
{
    const float f = g_frame_factor;
    energy_regeneration(f);
    gigablitz_direction();
    brick_breaks_and_width(f);
    wave_update(f);
    missiles_update(f);
    aim_pulse_update(f);
    particles_update(f);
    g_aim_shown = 0;
    fire_wall_update();
    creature_frame_budget_reset();
    boss_phase();
    // The line has to be set before enemy_phase, or the enemies would use the paddle's height from
    // the frame before.
    g_enemy_collision_line = g_paddle.y + 0.05f;
    enemy_phase();
    if (g_invert_timer > 0) --g_invert_timer;
    if (g_freeze_timer > 0) --g_freeze_timer;
    capsules_update(f);
    // While the death ring runs there is no ball, so climbing, guns, level end and scoring all
    // wait.
    if (g_ball_count == 0)
        return PLAY_CONTINUE;
    ball_substeps_run();
    paddle_rise(f);
    if (g_blast_timer > 0) --g_blast_timer;
    gigablitz_update(f);
    guns_fire();
    if (level_warp_key())
        return PLAY_LEVEL_WARP;
    mouse_control();
    const int end = level_end();
    if (end != PLAY_CONTINUE)
        return end;
    scoring();
    return PLAY_CONTINUE;
}

namespace {

int play_frame_steps(bool draw)
{
    const int first = play_frame_logic_first();
    if (first != PLAY_CONTINUE)
        return first;
    if (draw)
        play_frame_draw();
    // Drawing the field leaves the view flat, so the perspective is turned on again here, on drawn
    // and undrawn frames alike.
    if (!g_setting_3d_off)
        g_view2d.perspective = 1;
    return play_frame_logic_second();
}

} // namespace

int play_frame()
{
    return play_frame_steps(true);
}

int play_frame_undrawn()
{
    return play_frame_steps(false);
}
