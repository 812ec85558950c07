// The boss in play and its hit zones.
#include "game/boss_play.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math3d.h"
#include "game/ball_substeps.h"
#include "game/boss.h"
#include "game/capsules.h"
#include "game/creature_scripts.h"
#include "game/debris.h"
#include "game/enemy_play.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/particles.h"
#include "game/play_sound.h"
#include "game/thunder.h"

namespace {

// These factors scale the radii of the boss record, so each kind of striker meets a differently
// sized circle around the same centre.
constexpr float HIT_RADIUS_BODY = 0.7f;      // balls and missiles
constexpr float REACH_RADIUS_BODY = 0.9f;    // the beam and the paddle
constexpr float REACH_RADIUS_SAT = 1.2f;     // the paddle
constexpr float BEAM_FALL_SPEED = 0.025f;
constexpr int BEAM_WARNING = 90;             // frames from the trigger
constexpr int BEAM_RELEASE = 30;             // the countdown value that drops it
constexpr float REACH_DISTANCE = 1.5f;       // thunder and beam need the paddle this near
constexpr float BLAST_JITTER = 0.002f;
constexpr float DEBRIS_SPEED = 0.00066666666f;

enum ZoneId { BODY, SAT1, SAT2 };
// The order matters where zones overlap: the body is tested first, so it takes the beam's power
// before a satellite can, and a ball that kills it no longer meets the satellites.
constexpr ZoneId ZONES[] = {BODY, SAT1, SAT2};

// Life is folded into the zone, so zone_contains rejects a dead part without its callers checking.
struct Zone {
    float x, y, radius;
    bool alive;
};

// Who strikes a zone: balls meet a satellite only while the body lives;
// missiles, the beam and the paddle meet it as long as it lives itself.
enum class Striker { Ball, Other };

// A zone with the body's radius factor k_body and the satellites' k_sat.
Zone zone(ZoneId id, float k_body, float k_sat, Striker striker)
{
    const Boss& b = g_boss;
    const bool body_alive = b.NRJ >= 1;
    const bool sat_reachable = striker == Striker::Other || body_alive;
    switch (id) {
    // Zoom enlarges the body's circle but not those of the satellites, as in the drawing. With
    // zoom 1, radius 0.2 and factor 0.7, the body is hit within 0.14.
    case BODY: return {b.x, b.y, b.zoom * b.body_radius * k_body, body_alive};
    case SAT1: return {b.x + b.sat1_x, b.y + b.sat1_y, b.sat1_radius * k_sat, sat_reachable && b.NRJSAT1 >= 1};
    case SAT2: return {b.x + b.sat2_x, b.y + b.sat2_y, b.sat2_radius * k_sat, sat_reachable && b.NRJSAT2 >= 1};
    }
    return {};
}

bool zone_contains(const Zone& z, float x, float y)
{
    const float dx = x - z.x, dy = y - z.y;
    // The comparison is strict: a point on the edge is outside, and a zero radius contains
    // nothing.
    return z.alive && std::sqrt(dx * dx + dy * dy) < z.radius;
}

int32_t& satellite_life(ZoneId id) { return id == SAT1 ? g_boss.NRJSAT1 : g_boss.NRJSAT2; }
int32_t& satellite_flash(ZoneId id) { return id == SAT1 ? g_boss.sat1_flash : g_boss.sat2_flash; }

// Half a second of frames; boss_draw counts it down.
int flash_frames() { return g_frame_rate / 2; }

// One particle of the boss's blast at (x, y) with the jitter and a debris
// velocity: four draws, in the order x, y, vx, vy.
void blast_particle(int kind, float size, float x, float y, float jitter)
{
    const int dx = game_rand() % 20;
    const int dy = game_rand() % 20;
    const int vx = game_rand() % 16;
    const int vy = game_rand() % 16;
    // The draws become offsets of -10 to 9 jitter steps and velocities of -8 to 7 speed steps.
    const float px = x + static_cast<float>(dx - 10) * jitter;
    const float py = y + static_cast<float>(dy - 10) * jitter;
    const float pvx = static_cast<float>(vx - 8) * DEBRIS_SPEED;
    const float pvy = static_cast<float>(vy - 8) * DEBRIS_SPEED;
    if (kind == 3)
        particle_add_kind3(size, px, py, pvx, pvy);
    else
        particle_add_kind2(size, px, py, pvx, pvy);
}

// Runs when the body's life reaches zero. Dead zones are no longer struck, so the points and the
// blast come once for each boss.
void boss_destroyed()
{
    const float x = g_boss.x, y = g_boss.y;
    g_pending_points += 10000 * g_score_multiplier;
    g_blast_start = g_frame_rate / 2;
    g_blast_timer = g_frame_rate / 2;
    g_blast_x = x;
    g_blast_y = y;
    play_sound(g_snd_big_explosion);
    for (int i = 0; i < 64; ++i)
        blast_particle(2, 5.0f, x, y, DEBRIS_JITTER);
    for (int i = 0; i < 20; ++i) {
        // The size is drawn before the particle's own four draws. It gives 150 to 449 times
        // 0.0125, so about 1.9 to 5.6.
        const int size = game_rand() % 300;
        blast_particle(3, static_cast<float>(size + 150) * 0.0125f, x, y, BLAST_JITTER);
    }
    for (int i = 0; i < 64; ++i)
        blast_particle(2, 5.0f, x, y, DEBRIS_JITTER);
}

// Needs the zone computed for the hit, since its centre is the satellite's position in the field
// and the record holds only an offset from the body.
void satellite_destroyed(const Zone& z)
{
    g_pending_points += 1000 * g_score_multiplier;
    debris_burst(64, z.x, z.y, DEBRIS_SIZE_BIG);
}

// Life lost to a ball of the kind: body and satellite damage.
int ball_damage(int kind, bool body)
{
    if (kind == 2)
        return body ? 4 : 11;
    if (kind == 3)
        return body ? 2 : 6;
    return 1;
}

// The zone when it lives and contains (x, y), with the hit's sound and a
// 16-particle burst at the point; false otherwise.
bool zone_struck(ZoneId id, float k_body, Striker striker, float x, float y, Zone& z)
{
    // Callers choose the body's factor, while satellites keep their full radius. The zone is
    // filled in even when the result is false.
    z = zone(id, k_body, 1.0f, striker);
    if (!zone_contains(z, x, y))
        return false;
    play_sound(g_snd_explosion2);
    debris_burst(16, x, y);
    return true;
}

// The body loses life (not below 0) and flashes; a ball's hit may drop a
// capsule by the boss's own chances.
void body_hurt(int loss, int points, bool drop)
{
    // Life is clamped at zero, which the equality test at the end depends on. The capsule comes
    // before that test, so a killing ball can drop one too.
    g_boss.NRJ = std::max(0, g_boss.NRJ - loss);
    g_pending_points += points;
    g_boss.body_flash = flash_frames();
    if (drop)
        capsule_drop(g_boss.x, g_boss.y, g_boss.bonus_chance, g_boss.malus_chance, false);
    if (g_boss.NRJ == 0)
        boss_destroyed();
}

void satellite_hurt(ZoneId id, const Zone& z, int loss)
{
    // A satellite hit brings no points by itself; they come when its life reaches zero.
    satellite_flash(id) = flash_frames();
    int32_t& life = satellite_life(id);
    life = std::max(0, life - loss);
    if (life == 0)
        satellite_destroyed(z);
}

void animate(float f)
{
    Boss& b = g_boss;
    // In this state there are no frames to step through: the blend swings back and forth between
    // the two shapes.
    if (b.anim_frame == -2) {
        ping_pong(b.anim_blend, b.anim_speed, f);
        return;
    }
    b.anim_blend += b.anim_speed * f * 1.5f;
    // One frame is stepped when the blend passes 1, and the blend restarts from 0. With 4 frames,
    // the pair (frame, next) goes (-1, 0), (0, 1), (1, 2), (2, 3), (3, 3) and stays there, holding
    // the last pose.
    if (b.anim_blend > 1.0f) {
        b.anim_blend = 0.0f;
        const int last = std::max(0, b.anim_frame_count - 1);
        b.anim_frame = std::min(b.anim_frame + 1, last);
        b.anim_next = std::min(b.anim_frame + 1, last);
    }
}

void fire()
{
    Boss& b = g_boss;
    // fire_chance is in thousandths per frame: 20 fires on about one frame in fifty, and 1000 on
    // every frame.
    if (game_rand_mod(1000) >= b.fire_chance) {
        b.tir_active = 0;
        return;
    }
    if (b.Tir == 1) {
        b.tir_active = 1;
        aimed_shot(b.x, b.y, g_paddle.x, g_paddle.y);
    } else if (b.Tir < 0) {
        b.tir_active = 1;
        // Each shot of a volley starts at its decal from the body, along the heading. With rz at
        // 90 and a decal of 0.1, it starts 0.1 below the body's y value.
        const float a = b.rz * MATH_DEGREE;
        const int count = volley_count(b.Tir);
        for (int i = 0; i < count; ++i) {
            const Tir& shot = b.tir[i];
            volley_shot(shot, b.x + std::cos(a) * shot.decal, b.y - std::sin(a) * shot.decal);
        }
    }
}

void release_enemy()
{
    const Boss& b = g_boss;
    if (game_rand_mod(5000) < b.spawn_chance)
        enemy_spawn_at(b.x + b.spawn_dx, b.y + b.spawn_dy, b.spawn_type);
}

// A weaker boss smokes more.
void smoke()
{
    const Boss& b = g_boss;
    // With a starting energy of 100 and 25 left, a draw of 0 to 99 exceeds 25 in 74 cases out of
    // 100. At full energy no draw does, so an unhurt boss does not smoke.
    if (game_rand_mod(g_boss_energy_start) <= b.NRJ)
        return;
    const int r1 = game_rand() % 16 - 8;
    const int r2 = game_rand() % 16 - 8;
    // Offsets of -8 to 7 sixteenths keep the smoke within half the body's radius on each axis.
    const float step = b.zoom * b.body_radius / 16.0f;
    particle_add_kind5(1.0f, b.x + static_cast<float>(r1) * step, b.y + static_cast<float>(r2) * step, 0.0f, 0.0f);
}

bool paddle_in_reach()
{
    // Only the vertical distance counts; the paddle may be anywhere across the field.
    return std::fabs(g_paddle.y - g_boss.y) < REACH_DISTANCE;
}

void thunder()
{
    const Boss& b = g_boss;
    // The chance is drawn before the reach test, so the random sequence advances whether or not
    // the paddle is near.
    if (game_rand_mod(5000) >= b.thunder_chance || !paddle_in_reach())
        return;
    const int r = game_rand() % 100;
    // The bolt ends between 0.5 left and 0.49 right of the paddle. It is shown in every case, but
    // costs energy only when it ends near enough to the paddle's centre and no respawn grace runs.
    const float end_x = g_paddle.x + static_cast<float>(r - 50) * 0.01f;
    const float end_y = g_paddle.y + g_paddle.y_offset;
    thunder_add(b.x, b.y, 1.0f, end_x, end_y, 1.0f);
    if (std::fabs(end_x - g_paddle.x) < g_paddle.target_width * 0.05f && g_respawn_grace == 0) {
        g_energy = std::max(0.0f, g_energy - 20.0f);
        debris_burst(8, end_x, end_y);
    }
}

void beam_fall(float f)
{
    if (g_boss_beam_on != 1)
        return;
    // The paddle is met within 0.1 above or below, a band 0.2 high. A step is 0.025 at factor 1,
    // so the beam cannot jump over it unless the factor reaches 8.
    g_boss_beam_y += BEAM_FALL_SPEED * f;
    if (g_energy > 0.0f && g_respawn_grace == 0 &&
        std::fabs(g_boss_beam_x - g_paddle.x) < g_paddle.target_width * 0.05f &&
        std::fabs(g_boss_beam_y - (g_paddle.y + g_paddle.y_offset)) < 0.1f) {
        g_energy = 0.0f;
        g_boss_beam_on = 0;
        return;
    }
    // A beam that missed is switched off below the view, which lets beam() trigger another.
    if (g_boss_beam_y > g_view_height + g_camera_y)
        g_boss_beam_on = 0;
}

// The beam falls 60 frames after its trigger.
void beam(float f)
{
    // An existing beam moves before the countdown is handled, so a new one spends its first frame
    // at the boss's position. The countdown runs on from 30 to 0 after the release, and a new
    // warning waits for both its end and the beam's.
    beam_fall(f);
    if (g_boss_beam_countdown > 0 && --g_boss_beam_countdown == BEAM_RELEASE) {
        g_boss_beam_on = 1;
        g_boss_beam_x = g_boss.x;
        g_boss_beam_y = g_boss.y;
    }
    if (game_rand_mod(2000) < g_boss.beam_chance && g_boss_beam_on != 1 && paddle_in_reach() &&
        g_boss_beam_countdown == 0)
        g_boss_beam_countdown = BEAM_WARNING;
}

// Touching the boss costs energy every frame, whatever the grace.
void paddle_contact()
{
    const float x = g_paddle.x, y = g_paddle.y + g_paddle.y_offset;
    for (ZoneId id : ZONES) {
        if (!zone_contains(zone(id, REACH_RADIUS_BODY, REACH_RADIUS_SAT, Striker::Other), x, y))
            continue;
        // The cost is taken for each zone touched: a paddle inside two overlapping zones loses 80
        // in one frame, down to zero at the least.
        g_energy = std::max(0.0f, g_energy - 40.0f);
        debris_burst(8, x, y);
    }
}

} // namespace

bool boss_present()
{
    return g_level.boss != 0;
}

bool boss_alive()
{
    return boss_present() && g_boss.NRJ > 0;
}

void boss_phase()
{
    if (!boss_present()) {
        g_boss_beam_on = 0;
        return;
    }
    const float f = g_frame_factor;
    // For a dead boss, clearing the countdown cancels a beam that was announced but not yet
    // released.
    if (g_boss.NRJ < 1) {
        beam_fall(f);
        g_boss_beam_countdown = 0;
        return;
    }
    // The script runs first, so the position, heading and Tir it writes are used by the firing and
    // contact steps of the same frame.
    creature_script_run(g_boss_program, true, g_boss_faulted, &g_boss, -1, g_boss_file.c_str());
    animate(f);
    fire();
    release_enemy();
    smoke();
    thunder();
    beam(f);
    paddle_contact();
}

int boss_hit_test(float x, float y, int damage)
{
    if (!boss_present())
        return 0;
    int hit = 0;
    for (ZoneId id : ZONES) {
        Zone z;
        if (!zone_struck(id, HIT_RADIUS_BODY, Striker::Other, x, y, z))
            continue;
        hit = 1;
        // The damage argument weighs the points alone: life falls by one whatever its value.
        if (id == BODY)
            body_hurt(1, damage * 50 * g_score_multiplier, false);
        else
            satellite_hurt(id, z, 1);
    }
    return hit;
}

void boss_ball_contact(Ball& ball, float ox, float oy, float& x, float& y, float s)
{
    if (!boss_present())
        return;
    for (ZoneId id : ZONES) {
        Zone z;
        if (!zone_struck(id, HIT_RADIUS_BODY, Striker::Ball, x, y, z))
            continue;
        Vec2 v;
        v.set(ball.vx, ball.vy);
        // The normal points into the zone, so a positive d means the ball is approaching. Velocity
        // (0, 1) against normal (0, 1) gives d = 1, and subtracting 2d leaves (0, -1).
        const Vec2 n = enemy_normal(z.x, z.y, x, y, v);
        const float d = v.u * n.u + v.v * n.v;
        if (!(d > 0.0f))
            continue;  // moving away: it passes through
        ball.vx -= 2.0f * d * n.u;
        ball.vy -= 2.0f * d * n.v;
        // The new point is rebuilt from the old one. It goes back to the caller and is also what
        // the remaining zones are tested against.
        x = ox + ball.vx * s;
        y = oy + ball.vy * s;
        if (id == BODY)
            body_hurt(ball_damage(ball.kind, true), 50 * g_score_multiplier, true);
        else
            satellite_hurt(id, z, ball_damage(ball.kind, false));
    }
}

void boss_beam_contact()
{
    if (!boss_present())
        return;
    for (ZoneId id : ZONES) {
        Zone z;
        if (!zone_struck(id, REACH_RADIUS_BODY, Striker::Other, g_beam_x, g_beam_y, z))
            continue;
        const int p = g_beam_power;
        if (id == BODY) {
            // Life is not clamped here and may end below zero, so tests for a dead boss must use
            // less than 1 and not equality with 0.
            g_boss.NRJ -= p;
            g_pending_points += p * 50 * g_score_multiplier;
            if (g_boss.NRJ <= 0)
                boss_destroyed();
        } else {
            int32_t& life = satellite_life(id);
            life -= p;
            if (life <= 0)
                satellite_destroyed(z);
        }
        // Spent inside the loop, so a second zone containing the beam's head is struck with a
        // power of zero and loses nothing.
        g_beam_power = 0;
    }
}
