// What each bonus and malus does.
#include <algorithm>

#include "game/ball_substeps.h"
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/capsules.h"
#include "game/debris.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/play_sound.h"
#include "game/play_state.h"

namespace {

// Turns a bonus or malus code into changes of the shared play state. bonus_apply picks the table
// by kind, and apply_bonus or apply_malus plays the sound and runs one case. Most effects just set
// globals or timers measured in multiples of g_frame_rate, which other code then acts on. Ball
// effects reach only the balls in the list at that moment, so a ball added later starts plain.
constexpr int BONUS_COUNT = 18;
constexpr int MALUS_ROW_TYPE = 4;
constexpr float FIREWALL_ROW_OFFSET = 0.116666675f;
constexpr float FIREWALL_ROW_SCALE = 29.999998f;

// Keeps the present look as the one to fade from and restarts both fades. Callers use it when the
// paddle gains its first gun level or the hold.
void give_paddle_glow()
{
    g_paddle_look_previous = g_paddle_look;
    g_paddle_look_fade = 0.0f;
    g_paddle_glow_fade = 1.0f;
}

// The launch delay counts substeps: at a frame rate of 60 it is 1200, or 120 frames with ten
// substeps each. With the ball list full nothing happens.
void extra_ball()
{
    if (g_ball_count < BALL_CAPACITY)
        g_balls[g_ball_count++] =
            ball_resting(g_paddle.x, g_paddle.y + g_paddle.y_offset - 0.025f, 20 * g_frame_rate);
}

// Empties columns 0..19 from the paddle's row down, keeping every serial.
void fire_wall()
{
    g_firewall_timer = 30 * g_frame_rate;
    // The two constants amount to y * 30 - 3.5, so clearing starts a few rows above the paddle: y
    // 0.9 gives 23.5 and thus row 23. A negative result is raised to 0 below.
    const int first =
        static_cast<int>((g_paddle.y + g_paddle.y_offset - FIREWALL_ROW_OFFSET) * FIREWALL_ROW_SCALE);
    for (int row = std::max(first, 0); row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS / 2; ++column)
            play_brick_remove(column, row);
}

void energy_or_wave()
{
    // The wave comes only when energy is already full. At 95 with a bonus of 10 the energy stops
    // at 100 and no wave starts; the next one starts it.
    if (g_energy < 100.0f) {
        g_energy = std::min(g_energy + static_cast<float>(g_energy_bonus), 100.0f);
        return;
    }
    g_wave_timer = static_cast<float>(g_frame_rate);
    g_wave_start = g_frame_rate;
    g_wave_x = g_paddle.x;
    g_wave_y = g_paddle.y + g_paddle.y_offset + 0.01f;
    g_wave_radius_prev = WAVE_START_RADIUS;
}

void apply_bonus(int code)
{
    // Indexes the sounds by code without a check, relying on the range test in bonus_apply.
    play_sound(g_snd_bonus[code]);
    switch (code) {
    case 0: g_level_jump = 1; break;
    case 1:
        for (int i = 0; i < g_ball_count; ++i) {
            g_balls[i].kind = 2;
            // Far above what ordinary bricks hold, and brick_hit limits it to the brick's
            // remaining hits. Kind 2 also lets the ball pass through breakable bricks instead of
            // bouncing.
            g_balls[i].damage = 1000;
        }
        break;
    case 2:
        // The helper paddle and the wall exclude each other: this case ends the wall, and case 13
        // switches the helper off.
        g_wall_timer = 0;
        g_helper_active = 1;
        g_helper_paddle.x = g_paddle.x;
        g_helper_paddle.y = g_paddle.y + 0.15f;
        g_helper_paddle.target_width = 1.0f;
        g_helper_paddle.width = 1.0f;
        g_helper_paddle.vx = 0.0f;
        g_helper_paddle.vy = 0.0f;
        break;
    case 3:
        // The glow belongs to the first gun level only; later levels raise the count up to 5
        // without restarting it.
        if (g_gun_level == 0)
            give_paddle_glow();
        g_gun_level = std::min(g_gun_level + 1, 5);
        break;
    case 4: extra_ball(); break;
    case 5:
        for (int i = 0; i < g_ball_count; ++i) {
            g_balls[i].kind = 3;
            g_balls[i].damage = 500;
        }
        break;
    case 6:
        // Size and damage rise together, so a ball already at size 5 gains neither.
        for (int i = 0; i < g_ball_count; ++i)
            if (g_balls[i].size < 5) {
                ++g_balls[i].size;
                ++g_balls[i].damage;
            }
        break;
    case 7: g_paddle.target_width = std::min(g_paddle.target_width + 0.5f, 3.0f); break;
    case 8:
        g_paddle_vertical = 1;
        // The vertical paddle and the hold exclude each other, so each case clears the other's
        // flag.
        g_hold = 0;
        g_paddle.y_offset = 0.0f;
        break;
    case 9:
        g_hold = 1;
        g_paddle_vertical = 0;
        give_paddle_glow();
        g_paddle.y_offset = 0.0f;
        break;
    case 10:
        for (int i = 0; i < g_ball_count; ++i) g_balls[i].steer = 1;
        break;
    case 11:
        for (int i = 0; i < g_ball_count; ++i) {
            g_balls[i].vx *= 0.9f;
            g_balls[i].vy *= 0.9f;
        }
        break;
    case 12:
        // 1 means armed: the bomb sticks and starts counting at the first enemy or brick the ball
        // touches.
        for (int i = 0; i < g_ball_count; ++i) g_balls[i].bomb_timer = 1;
        break;
    case 13:
        g_helper_active = 0;
        g_wall.x = 0.5f;
        g_wall.y = g_paddle.y + 0.1f;
        g_wall.target_width = 10.0f;
        g_wall.width = 10.0f;
        g_wall_timer = 30 * g_frame_rate;
        g_wall_blink = 200;
        break;
    case 14: fire_wall(); break;
    case 15: energy_or_wave(); break;
    case 16:
        // Five splits, counted up to 0 by brick_hit. Taking the bonus again resets the count
        // instead of adding to it.
        for (int i = 0; i < g_ball_count; ++i) g_balls[i].splits = -5;
        break;
    case 17:
        g_score_multiplier = std::min(g_score_multiplier + 1, 5);
        g_multiplier_timer = 2 * g_frame_rate;
        g_multiplier_start = 2 * g_frame_rate;
        break;
    default: break;
    }
}

// A row of bricks under the lowest one, each placed with a fresh serial, an
// instance and its value in the original grid.
void brick_row()
{
    const int row = grid_lowest_brick_row();
    for (int column = 0; column < GRID_COLUMNS / 2; ++column) {
        // Rolls 0 to 50 leave the column empty, which is 51 of 100, so each column has a 49
        // percent chance of a brick.
        if (game_rand() % 100 <= 50)
            continue;
        grid_next_serial(g_level.cells);
        // Taken before placing, because getting this same value back from grid_place_brick is the
        // sign of a refusal. Only placed bricks go on to an instance and an entry in the original
        // grid.
        const uint32_t serial = g_next_serial;
        if (grid_place_brick(g_level.cells, column, row, MALUS_ROW_TYPE, 1) == serial)
            continue;  // refused
        const uint32_t id = brick_id_make(MALUS_ROW_TYPE, serial);
        brick_instance_add(column, row, id);
        grid_stamp_brick(g_level_original.cells, column, row, id, 1);
    }
}

void apply_malus(int code)
{
    // Indexed by code, with entry 0 unused. Codes that share a sound also share an effect: 2, 3
    // and 4 all narrow the paddle. The range check has to come first, as -1 is no valid sound
    // index.
    static constexpr int SOUND_OF_MALUS[14] = {-1, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 5, 5, 6};
    if (code < 1 || code > 13)
        return;
    play_sound(g_snd_malus[SOUND_OF_MALUS[code]]);
    switch (code) {
    case 1: g_level_jump = -1; break;
    case 2:
    case 3:
    // Half the step of the widening bonus, with 0.5 as the narrowest target: 0.6 goes to 0.5, not
    // 0.35.
    case 4: g_paddle.target_width = std::max(g_paddle.target_width - 0.25f, 0.5f); break;
    case 5:
    case 6:
        g_freeze_fade_in = g_frame_rate;
        g_freeze_timer = 6 * g_frame_rate;
        g_freeze_fade = 0.0f;
        break;
    case 7:
    case 8:
    case 9:
        g_invert_fade_in = g_frame_rate;
        g_invert_timer = 12 * g_frame_rate;
        g_invert_fade = 0.0f;
        break;
    case 10: g_energy = 0.0f; break;
    case 11:
    case 12: g_ice = 1; break;
    // Only code 13 gets here, since the check above has turned away everything outside 1 to 13.
    default: brick_row(); break;
    }
}

} // namespace

// Bonus codes are checked here and malus codes inside apply_malus. Any other kind is ignored
// without a sound.
void bonus_apply(int kind, int code)
{
    if (kind == 1 && code >= 0 && code < BONUS_COUNT)
        apply_bonus(code);
    else if (kind == 2)
        apply_malus(code);
}
