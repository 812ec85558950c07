// The records and shared globals of play. Everything here lives for the run of
// the program and is touched from the main thread only.
//
// Units: the field is 1.0 wide (40 columns of 0.025) and 4.0 high (120 rows of
// 1/30), y growing downwards. Speeds are field units per frame-factor unit
// (1.0 = 17 ms); durations are frame counts, multiples of g_frame_rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int BALL_CAPACITY = 16;
constexpr int MISSILE_CAPACITY = 512;
constexpr int CAPSULE_CAPACITY = 512;
constexpr int BRICK_BREAK_CAPACITY = 1024;
constexpr int BRICK_SERIAL_SLOTS = 16384;
constexpr int GEM_COUNT = 5;

struct Ball {
    float x, y;
    float vx, vy;          // both below 0.00001 in size: resting on the paddle
    int32_t kind;          // 1 normal, 2 fire, 3 heavy
    int32_t damage;        // hit value taken from a brick per hit
    int32_t size;          // 1..5
    int32_t steer;         // 1: the right button turns the ball
    int32_t splits;        // negative: splits left
    int32_t bomb_timer;    // 0 none, 1 armed, 500 once stuck; explodes at 2
    int32_t holder;        // live enemy the ball is stuck to, -1 none
    int32_t bomb_col, bomb_row;
    int32_t launch_timer;  // substeps before a resting ball launches itself
};

// The player's paddle, the helper paddle and the wall. A width of 1.0 covers
// 0.1 of the field.
struct Paddle {
    float x;  // centre
    float y;  // top line
    float vx, vy;
    int32_t rising;  // 1 while the paddle climbs
    float y_offset;  // -0.2..0.2 with vertical movement
    float target_width;
    float width;   // shown width, moving towards target_width
    float prev_x;  // x at the start of the frame
};

struct Missile {
    float x, y;
    uint8_t hits_left;  // removed at 0
};

// Codes: 0..17 bonus; -1 - code is a malus (-2..-14); above 500 a gem (555..559).
struct BonusCapsule {
    float x, y;
    float fall_speed;
    int16_t code;
    float spin;
};

// Flashes a brick that was hit and not broken.
struct BrickBreak {
    float x, y;  // top-left cell of the brick
    int32_t width_cells, height_cells;
    float time_left;
    int32_t kind;
};

// The scalar globals: type, name, start-up value.
#define GAME_STATE_SCALARS(X)                   \
    X(int, g_score, 0)                          \
    X(int, g_level_counter, 0)                  \
    X(int, g_pending_points, 0)                 \
    X(int, g_lives, 0)                          \
    X(int, g_extra_life_score, 100000)          \
    X(int, g_score_multiplier, 1)               \
    X(float, g_energy, 0.0f)                    \
    X(int, g_frame_rate, 60)                    \
    X(float, g_delta_t, 0.0f)                   \
    X(float, g_frame_factor, 0.0f)              \
    X(float, g_ball_substeps, 10.0f)            \
    X(float, g_substep_factor, 0.0f)            \
    X(int, g_break_damage, 1)                   \
    X(int, g_level_jump, 0)                     \
    X(int, g_run_out, 0)                        \
    X(int, g_run_out_jump, 0)                   \
    X(int, g_bonus_level, 0)                    \
    X(int, g_gun_level, 0)                      \
    X(int, g_level_first_frame, 0)              \
    X(int, g_level_fade, 0)                     \
    X(int, g_multiplier_timer, 0)               \
    X(int, g_multiplier_start, 0)               \
    X(int, g_blink_cycle, 0)                    \
    X(float, g_ball_pulse, 0.0f)                \
    X(float, g_shine_phase, 0.0f)               \
    X(float, g_camera_y, 0.0f)                  \
    X(float, g_view_zoom, 1.0f)                 \
    X(float, g_view_height, 1.0f)               \
    X(int, g_spawn_check_seconds, 20)           \
    X(int, g_death_timer, 0)                    \
    X(int, g_respawn_grace, 0)                  \
    X(int, g_death_start, 0)                    \
    X(int, g_blast_start, 0)                    \
    X(int, g_blast_timer, 0)                    \
    X(float, g_blast_x, 0.0f)                   \
    X(float, g_blast_y, 0.0f)                   \
    X(int, g_freeze_timer, 0)                   \
    X(int, g_invert_timer, 0)                   \
    X(float, g_freeze_fade, 0.0f)               \
    X(float, g_invert_fade, 0.0f)               \
    X(int, g_freeze_fade_in, 0)                 \
    X(int, g_invert_fade_in, 0)                 \
    X(int, g_ice, 0)                            \
    X(float, g_ice_fade, 0.0f)                  \
    X(int, g_helper_active, 0)                  \
    X(int, g_wall_timer, 0)                     \
    X(int, g_wall_blink, 0)                     \
    X(int, g_hold, 0)                           \
    X(int, g_paddle_vertical, 0)                \
    X(float, g_wave_timer, 0.0f)                \
    X(float, g_wave_x, 0.0f)                    \
    X(float, g_wave_y, 0.0f)                    \
    X(int, g_wave_start, 0)                     \
    X(int, g_firewall_timer, 0)                 \
    X(float, g_gigablitz_charge, 0.0f)          \
    X(int, g_gigablitz_dir, 0)                  \
    X(int, g_beam_on, 0)                        \
    X(float, g_beam_x, 0.0f)                    \
    X(float, g_beam_y, 0.0f)                    \
    X(int, g_beam_level, 0)                     \
    X(int, g_beam_power, 0)                     \
    X(float, g_aim_pulse, 16.0f)                \
    X(float, g_aim_pulse_dir, 1.0f)             \
    X(int, g_aim_shown, 0)                      \
    X(int, g_hit_sound_counter, 0)              \
    X(int, g_paddle_look, 0)                    \
    X(int, g_paddle_look_previous, 0)           \
    X(float, g_paddle_look_fade, 0.0f)          \
    X(float, g_paddle_glow_fade, 0.0f)          \
    X(int, g_boss_beam_countdown, 0)            \
    X(int, g_boss_beam_on, 0)                   \
    X(float, g_boss_beam_x, 0.0f)               \
    X(float, g_boss_beam_y, 0.0f)               \
    X(float, g_enemy_collision_line, 0.0f)      \
    X(float, g_ball_speed, 0.0f)                \
    X(float, g_ball_speed_max, 0.0f)            \
    X(int, g_capsule_chance_base, 10)           \
    X(int, g_malus_chance, 8)                   \
    X(int, g_shot_damage, 10)                   \
    X(int, g_energy_bonus, 10)                  \
    X(int, g_drop_level, 0)                     \
    X(int, g_cheat_pos, 0)                      \
    X(int, g_level_warp, 0)                     \
    X(int, g_ball_count, 0)                     \
    X(int, g_missile_count, 0)                  \
    X(int, g_capsule_count, 0)                  \
    X(int, g_brick_break_count, 0)

#define GAME_STATE_DECLARE(type, name, start) extern type name;
GAME_STATE_SCALARS(GAME_STATE_DECLARE)
#undef GAME_STATE_DECLARE

extern Ball g_balls[BALL_CAPACITY];
extern Missile g_missiles[MISSILE_CAPACITY];
extern BonusCapsule g_capsules[CAPSULE_CAPACITY];
extern BrickBreak g_brick_breaks[BRICK_BREAK_CAPACITY];

extern Paddle g_paddle;
extern Paddle g_helper_paddle;
extern Paddle g_wall;

extern int32_t g_gems[GEM_COUNT];             // one flag per collected gem
extern int g_level_banner_timers[2];
extern float g_gem_spin[3];
extern uint8_t g_brick_drawn[BRICK_SERIAL_SLOTS];  // one flag per brick serial

// Scripts see the frame factor and the paddle position as plain 4-byte floats.
static_assert(std::is_same_v<decltype(g_delta_t), float>);
static_assert(std::is_same_v<decltype(Paddle::x), float> && std::is_same_v<decltype(Paddle::y), float>);
static_assert(offsetof(Paddle, x) == 0 && offsetof(Paddle, y) == 4);

// Puts every global of play back to its start-up value: the game state, both
// level grids and the serial counter, the brick instances, the overlay's dirty
// rectangle, the view's 3D flag and tilt, and the random source at seed 1.
void game_state_reset_all();
