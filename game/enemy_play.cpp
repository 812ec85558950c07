// Enemies in play.
#include "game/enemy_play.h"

#include "game/creature_scripts.h"
#include "game/debris.h"
#include "game/enemies.h"
#include "engine/core/frame_timer.h"
#include "game/enemy_types.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/paddle_outline.h"
#include "game/particles.h"
#include "game/play_sound.h"
#include "game/play_state.h"
#include "game/thunder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Takes the enemies through each frame and holds the rules for shots and destruction. For each
// slot enemy_phase runs the script first, then shots, animation and paddle contact, so the later
// steps see what the script has just changed. Aimed and volley shots both get their speed from
// shot_velocity and become particles. A destroyed enemy's spawn index goes back to the queue,
// while enemy_spawn_check runs on its own countdown.
constexpr float SHOT_SPEED_DIVISOR = 200.0f;  // a unit direction moves 0.005 per frame

// A shot along (dx, dy) normalised to the shot speed; false when the direction
// is too short or not finite.
bool shot_velocity(float dx, float dy, float& vx, float& vy)
{
    const float length = std::sqrt(dx * dx + dy * dy);
    // Also stops a zero length from reaching the division below; vx and vy are then left unset, so
    // callers must test the result.
    if (!std::isfinite(length) || length < 1e-6f)
        return false;
    // For (3, 4) the length is 5 and the divisor 1000, giving (0.003, 0.004), a speed of 0.005.
    vx = dx / (length * SHOT_SPEED_DIVISOR);
    vy = dy / (length * SHOT_SPEED_DIVISOR);
    return true;
}

void enemy_shots(Enemy& e, bool visible)
{
    const int chance = g_enemy_fire_chance[e.type];
    if (e.Tir == 1 && visible) {
        if (game_rand_mod(1000) < chance) {
            aimed_shot(e.x, e.y, g_paddle.x, g_paddle.y + g_paddle.y_offset);
            e.tir_active = 1;
            play_sound_shot(game_sounds_play_enemy_shot);
        } else {
            e.tir_active = 0;
        }
    } else if (e.Tir < 0) {
        // Unlike the aimed shot, a volley does not depend on visibility. One draw decides for the
        // whole volley.
        if (game_rand_mod(1000) < chance) {
            const int count = volley_count(e.Tir);
            for (int j = 0; j < count; ++j)
                volley_shot(e.tir[j], e.x, e.y);
            play_sound_shot(game_sounds_play_enemy_shot);
            e.tir_active = 1;
        } else {
            e.tir_active = 0;
        }
    }
}

void enemy_animate(Enemy& e, float f)
{
    const int frames = g_enemy_model_frames[e.type];
    // A negative frame count marks a sprite type, whose phase swings between its two pictures
    // instead of stepping through frames.
    if (frames < 0) {
        ping_pong(e.phase, e.anim_speed, f);
        return;
    }
    if (e.Tir != 0) {
        e.phase = 0.0f;
        e.frame = 0;
        return;
    }
    // A model type that loaded no frames has a count of 0, which would make the remainders below
    // divide by zero.
    const int count = std::max(1, g_enemy_anim_frames[e.type]);
    e.phase += e.anim_speed * f;
    if (e.phase > 1.0f) {
        e.phase = 0.0f;
        // With 4 frames, frame 3 wraps to 0 and next_frame becomes 1.
        e.frame = (e.frame + 1) % count;
        e.next_frame = (e.frame + 1) % count;
    }
}

}  // namespace

void enemy_destroy(int slot, float x, float y, bool sound)
{
    if (slot < 0 || slot >= g_enemy_count)
        return;
    if (sound)
        play_sound(g_snd_explosion);
    debris_burst(32, x, y);
    // The spawn index must be read before enemy_remove, which gives up the slot.
    enemy_queue_push(g_enemies[slot].spawn_index);
    enemy_remove(slot);
}

int32_t enemy_life_after_hit(int32_t life, int damage)
{
    // The subtraction is done in 64 bits, since in 32 bits it could overflow before the limit was
    // applied.
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, static_cast<int64_t>(life) - damage));
}

int volley_count(int32_t tir_mode)
{
    // Testing the limit first also keeps the smallest int from being negated, which would
    // overflow. A mode of -3 gives 3.
    return tir_mode < -ENEMY_TIR_RECORDS ? ENEMY_TIR_RECORDS : tir_mode < 0 ? -tir_mode : 0;
}

void volley_shot(const Tir& shot, float x, float y)
{
    float vx, vy;
    if (!std::isfinite(shot.size) || !std::isfinite(x) || !std::isfinite(y) || !shot_velocity(shot.x, shot.y, vx, vy))
        return;
    particle_add_kind4(std::clamp(shot.size, 0.0f, 100.0f), x, y, vx, vy);
}

void aimed_shot(float x, float y, float tx, float ty)
{
    float vx, vy;
    if (shot_velocity(tx - x, ty - y, vx, vy))
        particle_add_kind4(1.0f, x, y, vx, vy);
}

void ping_pong(float& phase, float& speed, float f)
{
    phase += speed * f;
    if (phase >= 1.0f) {
        phase = 1.0f;
        // The sign is set rather than flipped, so a phase still at an end on the next call cannot
        // turn the wrong way.
        speed = -std::fabs(speed);
    } else if (phase <= 0.0f) {
        phase = 0.0f;
        speed = std::fabs(speed);
    }
}

void enemy_spawn_check()
{
    if (g_spawn_check_seconds < 1) {
        // The countdown restarts even when no spawn is due, so the next try is a full 20 ticks
        // away.
        g_spawn_check_seconds = 20;
        const int k = enemy_spawn_due(g_paddle.y - 0.1f);
        if (k < 0)
            return;
        const float sx = g_level.spawns[k].x;
        const float sy = g_level.spawns[k].y;
        for (int i = 0; i < 20; ++i) {
            const int size = game_rand_mod(300);
            const int jx = game_rand_mod(20);
            const int jy = game_rand_mod(20);
            particle_add_kind6(static_cast<float>(size + 150) * 0.0125f,
                               sx + static_cast<float>(jx - 10) * 0.0011111111f,
                               sy + static_cast<float>(jy - 10) * 0.0011111111f);
        }
        thunder_add(sx, sy, 1.7f, 0.5f, g_paddle.y + 0.4f, 0.1f);
        play_sound(g_snd_electric);
    } else if (g_second_tick) {
        --g_spawn_check_seconds;
    }
}

void enemy_phase()
{
    const float f = g_frame_factor;
    int i = 0;
    while (i < g_enemy_count) {
        Enemy& e = g_enemies[i];
        const int type = e.type;
        // The type indexes the script, shot and animation tables below, so an enemy with a type
        // outside them is passed over.
        if (type < 0 || type >= ENEMY_TYPE_CAPACITY) {
            ++i;
            continue;
        }
        creature_script_run(g_enemy_programs[type], g_enemy_bound[type], g_enemy_faulted[type], &e, i,
                            g_enemy_files[type].c_str());
        const bool visible = g_setting_collision == 0 || e.y >= g_camera_y - 0.1f;
        enemy_shots(e, visible);
        enemy_animate(e, f);
        const float grow = e.zoom * 0.025f;
        if (std::isfinite(grow) && paddle_contains_moving(grow, g_paddle, e.x, e.y)) {
            enemy_destroy(i, e.x, e.y, true);
            g_energy = std::max(0.0f, g_energy - 45.0f);
            // The index stays put after a removal, so an enemy that now occupies this slot still
            // gets its turn this frame.
            continue;
        }
        ++i;
    }
}
