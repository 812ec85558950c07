// The shock wave, the launch-angle swing, particle motion and the fire wall.
#include "game/area_effects.h"

#include <algorithm>
#include <cmath>

#include "game/debris.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/paddle_outline.h"
#include "game/particles.h"
#include "game/play_state.h"

namespace {

constexpr float AIM_PULSE_MAX = 64.0f;
constexpr float FLAME_DRIFT = 0.0025f;
// These three offsets are subtracted from the paddle's y, and y grows downwards, so the shot line
// lies highest, then the enemy line, then the flames.
constexpr float FIREWALL_FLAME_OFFSET = 0.10000001f;
constexpr float FIREWALL_SHOT_LINE = 0.13333334f;
constexpr float FIREWALL_ENEMY_LINE = 0.116666675f;

float flame_size()
{
    // A remainder of 50 gives a size of 1.2.
    const int r = game_rand() % 100;
    return 0.7f + static_cast<float>(r) * 0.01f;
}

float flame_x()
{
    // The remainder is at most 255, so the result stays below 1; 64 gives 0.25.
    const int r = game_rand() % 256;
    return static_cast<float>(r) / 256.0f;
}

// Moves particle i and says whether it is to be removed.
bool particle_step(Particle& p, float factor)
{
    if (p.kind == 1) {
        p.y -= factor * FLAME_DRIFT;
    } else if (p.kind >= 2 && p.kind <= 4) {
        p.x += factor * p.vx;
        p.y += factor * p.vy;
        if (p.kind == 2)
            p.z += factor * p.vz;
    }
    if (p.kind == 4) {
        // During the respawn grace a shot passes through the paddle and goes on to the tests
        // below.
        if (paddle_contains(g_paddle, p.x, p.y) && g_respawn_grace == 0) {
            // The damage is cut to a whole number before it is subtracted: size 0.8 with a shot
            // damage of 3 gives 4.8, so 4 is taken. Energy stops at 0.
            g_energy = std::max(g_energy - static_cast<float>(static_cast<int>(p.size * 2.0f * g_shot_damage)), 0.0f);
            debris_burst(16, p.x, p.y);
            return true;
        }
        if (p.y > g_view_height + g_camera_y)
            return true;
        if (g_firewall_timer >= 1 && p.y > g_paddle.y + g_paddle.y_offset - FIREWALL_SHOT_LINE)
            return true;
    }
    // Kind 5 grows until it passes 5, kind 4 keeps its size, and the others shrink until the final
    // test removes them. At factor 1, a kind 1 flame of size 1.0 goes on its 13th step, at 0.09.
    if (p.kind == 5) {
        p.size += factor * 0.05f;
        p.y -= factor * FLAME_DRIFT;
        if (p.size > 5.0f)
            return true;
    } else if (p.kind == 3) {
        p.size -= factor * 0.03f;
    } else if (p.kind != 4) {
        p.size -= factor * 0.07f;
    }
    return p.size < 0.15f;
}

} // namespace

// The band is widened at both ends, which are themselves excluded: a sweep from 0.2 to 0.3 hits
// distances between 0.176 and 0.324.
bool wave_band_hit(float d, float r_prev, float r)
{
    return r_prev - WAVE_BAND < d && d < r + WAVE_BAND;
}

void wave_update(float factor)
{
    if (!(g_wave_timer > 0.0f))
        return;
    g_wave_timer -= factor;
    // The radius grows as the timer runs down: with 60 frames a second, a timer of 60 gives 0.01
    // and a timer of 0 gives 1.01.
    const float radius = 1.01f - g_wave_timer / static_cast<float>(g_frame_rate);
    // The index stays put after a destroy, so the enemy that then stands at j is tested too; this
    // relies on enemy_destroy taking the entry out of the array.
    for (int j = 0; j < g_enemy_count;) {
        const Enemy& e = g_enemies[j];
        const float dx = e.x - g_wave_x, dy = e.y - g_wave_y;
        if (wave_band_hit(std::sqrt(dx * dx + dy * dy), g_wave_radius_prev, radius))
            enemy_destroy(j, e.x, e.y, false);
        else
            ++j;
    }
    // The next sweep starts where this one ended, so no enemy is skipped between two frames.
    g_wave_radius_prev = radius;
}

void aim_pulse_update(float factor)
{
    g_aim_pulse += g_aim_pulse_dir * factor;
    // The overshoot is dropped, not reflected: 63 plus 2 becomes 64, and the direction turns to
    // -2.
    if (g_aim_pulse > AIM_PULSE_MAX) {
        g_aim_pulse = AIM_PULSE_MAX;
        g_aim_pulse_dir = -g_aim_pulse_dir;
    } else if (g_aim_pulse < 0.0f) {
        g_aim_pulse = 0.0f;
        g_aim_pulse_dir = -g_aim_pulse_dir;
    }
}

void particles_update(float factor)
{
    for (int i = 0; i < g_particle_count;) {
        if (particle_step(g_particles[i], factor))
            particle_remove(i);
        else
            ++i;
    }
}

void fire_wall_update()
{
    if (g_firewall_timer <= 0)
        return;
    // A timer of 1 still burns for this call and then reads 0.
    --g_firewall_timer;
    const float y = g_paddle.y + g_paddle.y_offset - FIREWALL_FLAME_OFFSET;
    for (int i = 0; i < 8; ++i) {
        const float size = flame_size();
        const float x = flame_x();
        particle_add_kind1(size, x, y);
    }
    for (int i = 0; i < 6; ++i) {
        const float size = flame_size();
        float x = 0.0f;
        // Near a screen edge x is drawn again until it lies on the field: a paddle at 0.05 offers
        // -0.05 to just under 0.15, and the negative part is refused.
        do {
            x = g_paddle.x - 0.1f + flame_x() * 0.2f;
        } while (x < 0.0f || x > 1.0f);
        particle_add_kind1(size, x, y);
    }
    const float line = g_paddle.y + g_paddle.y_offset - FIREWALL_ENEMY_LINE;
    for (int j = 0; j < g_enemy_count;) {
        const Enemy& e = g_enemies[j];
        if (e.y > line)
            enemy_destroy(j, e.x, e.y, true);
        else
            ++j;
    }
}
