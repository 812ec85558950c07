// The ball substeps.
#include "game/ball_substeps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/input_state.h"
#include "engine/core/math3d.h"
#include "game/area_effects.h"
#include "game/boss_play.h"
#include "game/brick_grid.h"
#include "game/capsules.h"
#include "game/debris.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/object_lists.h"
#include "game/paddle_outline.h"
#include "game/particles.h"
#include "game/play_sound.h"
#include "game/play_state.h"

namespace {

// Moves the balls in small time steps and resolves what each one meets. ball_substeps_run hands
// each ball to ball_substep, which works out a proposed Move and takes it through the paddle,
// helper, wall, boss, enemy, edge and brick tests in that order. Those tests may change the ball's
// velocity and the new point, and the point is stored in the ball only at the end. Contact data
// comes back in the shared g_hit_ globals, so it has to be used before the next collision call.
// The ball list can shrink or grow while it is being walked.
constexpr float RESTING = 0.00001f;
constexpr float STEEP = 0.0035f;
constexpr float EDGE_MIN = 0.01f;
constexpr float EDGE_MAX = 0.99f;
// The countdown starts at 500 and goes off on the call that finds 2, so a bomb stays stuck for 499
// substeps, about 50 frames at ten substeps a frame.
constexpr int BOMB_STUCK = 500;
constexpr int UNBREAKABLE_HITS = 5000;
constexpr int SPLIT_HITS = 500;

struct Move {
    float ox, oy;  // old
    float x, y;    // new
};

// Near-zero velocity is itself the mark of a ball held on the paddle; no separate flag exists.
// Both components must be tiny, so a ball moving straight up or sideways does not count.
bool resting(const Ball& b) { return std::fabs(b.vx) < RESTING && std::fabs(b.vy) < RESTING; }

// An empty cell gives 0 whatever its hits field holds, so one comparison tells whether a brick
// stands. The index is not range checked here, so callers test grid_inside first.
int hits_at(int column, int row)
{
    const BrickCell& cell = g_level.cells[grid_index(column, row)];
    return cell.id == BRICK_CELL_EMPTY ? 0 : cell.hits;
}

// Mirrors the velocity about a unit normal and keeps its length. For velocity (0.3, 0.4) and
// normal (0, -1), d is -0.4 and vy becomes 0.4 - 0.8 = -0.4.
void reflect(Ball& b, float nx, float ny)
{
    const float d = b.vx * nx + b.vy * ny;
    b.vx -= 2.0f * d * nx;
    b.vy -= 2.0f * d * ny;
}

// Pins the ball just above the paddle each substep, so it follows the paddle until a click or the
// end of launch_timer gives it a velocity. That velocity alone ends the resting state.
void rest_or_launch(Ball& b)
{
    b.x = g_paddle.x;
    b.y = g_paddle.y + g_paddle.y_offset - 0.025f;
    if (g_left_click == 1 || b.launch_timer == 0) {
        // The click is used up here, so a second resting ball does not leave on the same one.
        g_left_click = 0;
        // Maps the pulse to an angle: 0 gives 20 degrees, 32 gives 90 (straight up) and 64 gives
        // 160. The sine is negated because y grows downwards.
        const float a = (g_aim_pulse * 140.0f / 64.0f + 20.0f) * MATH_DEGREE;
        b.vx = g_ball_speed * std::cos(a);
        b.vy = -g_ball_speed * std::sin(a);
    }
    g_gigablitz_dir = -1;
    g_aim_shown = 1;
}

void bomb_blast(Ball& b)
{
    b.bomb_timer = 0;
    play_sound(g_snd_explosion2);
    debris_burst(64, b.x, b.y, DEBRIS_SIZE_NORMAL, DEBRIS_JITTER_BLAST);
    g_pending_points += (1500 * g_bonus_level + 50) * g_score_multiplier;
    g_rise_check = 1;
    // Covers a square of 5 by 5 cells around the stored brick; cells off the grid or without a
    // standing brick are skipped.
    for (int column = b.bomb_col - 2; column <= b.bomb_col + 2; ++column)
        for (int row = b.bomb_row - 2; row <= b.bomb_row + 2; ++row) {
            if (!grid_inside(column, row))
                continue;
            // Read before the damage call, which takes the brick's remaining hits plus
            // g_break_damage in one go. brick_hit deals the same two amounts in separate calls.
            const int h = hits_at(column, row);
            if (h > 0)
                grid_damage_brick(g_level.cells, column, row, h + g_break_damage);
        }
    capsule_roll((static_cast<float>(b.bomb_col + 2) + 0.5f) * GRID_CELL_WIDTH,
                 (static_cast<float>(b.bomb_row + 2) + 0.5f) / 30.0f);
}

// The stuck bomb's countdown; true while the ball does not move.
bool bomb_countdown(Ball& b)
{
    // bomb_timer has three states: 0 is no bomb, 1 is armed but still flying, and anything above 1
    // is stuck and counting down.
    if (b.bomb_timer <= 1)
        return false;
    if (b.holder >= g_enemy_count) {
        // The holder is gone (a second bomb on an enemy already removed).
        b.bomb_timer = 0;
        b.holder = -1;
        return false;
    }
    // The value before the decrement decides the end of the countdown. Acting at 2 and then
    // writing 0 keeps the timer from resting at 1, which would mean armed again.
    const int was = b.bomb_timer--;
    if (b.holder >= 0) {
        const int holder = b.holder;
        // The ball rides on its enemy with a small offset, so the explosion appears where the
        // enemy is now and not where it was first touched.
        b.x = g_enemies[holder].x + 0.01f;
        b.y = g_enemies[holder].y + 0.01f;
        if (was == 2) {
            b.holder = -1;
            b.bomb_timer = 0;
            enemy_remove(holder);
            play_sound(g_snd_explosion2);
            debris_burst(32, b.x, b.y);
        }
        return true;
    }
    if (was == 2)
        bomb_blast(b);
    return true;
}

// Step 7: true on a paddle hit.
bool paddle_bounce(Ball& b, Move& m, float s)
{
    // Returning true makes ball_substep skip the helper, wall, boss and enemy tests for this
    // substep.
    g_hit_vx = b.vx;
    g_hit_vy = b.vy;
    if (ball_paddle_collide(g_paddle, m.ox, m.oy, m.x, m.y) == 0)
        return false;
    g_gigablitz_dir = -1;
    if (g_hold == 1) {
        // Zero velocity turns the ball into a resting one, which rest_or_launch takes over in the
        // next substep. The timer counts substeps: a frame rate of 60 gives 1200, and rates above
        // 100 are held at 2000.
        b.vx = 0.0f;
        b.vy = 0.0f;
        b.launch_timer = std::min(20 * g_frame_rate, 2000);
        return true;
    }
    play_sound(g_snd_paddle);
    if (g_hit_dot < 0.0f) {
        // A paddle moving up (negative vy) adds its speed to the ball's: 0.3 against -0.1 gives
        // 0.4. A paddle moving down takes nothing away.
        const float vy = g_paddle.vy < 0.0f ? b.vy - g_paddle.vy : b.vy;
        const float speed = std::sqrt(vy * vy + b.vx * b.vx);
        // The bounce angle depends on where the ball lands, not on how it came in. With width 1.0,
        // landing 0.05 right of centre gives offset 1, so the ball leaves at 45 degrees; the
        // centre sends it straight.
        const float offset = (m.x - g_paddle.x) / (g_paddle.width * 0.05f);
        Vec3 d;
        d.set(offset, g_hit_ny > 0.0f ? 1.0f : -1.0f, 0.0f);
        d.normalize();
        b.vx = speed * d.x;
        b.vy = speed * d.y;
        // The step is redone from the old point with the new velocity, so the ball does not end up
        // inside the paddle outline by following its former path.
        m.x = m.ox + b.vx * s;
        m.y = m.oy + b.vy * s;
    }
    g_paddle.vx = 0.0f;
    g_paddle.vy = 0.0f;
    return true;
}

// Only balls moving down are tested, so one rising from below passes through the helper paddle.
void helper_bounce(Ball& b, Move& m, float s, bool& helper_hit)
{
    if (g_helper_active != 1 || !(b.vy > 0.0f))
        return;
    g_hit_vx = b.vx;
    g_hit_vy = b.vy;
    if (ball_paddle_collide(g_helper_paddle, m.ox, m.oy, m.x, m.y) != 1)
        return;
    play_sound(g_snd_paddle);
    // Moves the ball 0.01 off the surface along the normal. This stands only when the ball is not
    // moving into the paddle; otherwise the step is redone from the old point below.
    m.x = g_hit_x + g_hit_nx * 0.01f;
    m.y = g_hit_y + g_hit_ny * 0.01f;
    if (g_hit_dot < 0.0f) {
        reflect(b, g_hit_nx, g_hit_ny);
        m.x = m.ox + b.vx * s;
        m.y = m.oy + b.vy * s;
    }
    // Shared by all balls of the substep: one hit is enough for ball_substeps_run to leave out
    // helper_follow.
    helper_hit = true;
}

void wall_bounce(Ball& b, Move& m)
{
    if (g_wall_timer <= 0)
        return;
    bool hit = false;
    // Stops at the first of the six edges that reports a hit, so the g_hit_ values belong to that
    // edge.
    for (int k = 0; k < 6 && !hit; ++k)
        hit = paddle_edge_hit(g_wall, m.ox, m.oy, m.x, m.y, k) != 0;
    // Catches a new point inside the wall when no edge crossing was found. The contact is then the
    // point itself, with a normal pointing up.
    if (!hit && paddle_contains(g_wall, m.x, m.y)) {
        hit = true;
        g_hit_nx = 0.0f;
        g_hit_ny = -1.0f;
        g_hit_x = m.x;
        g_hit_y = m.y;
    }
    if (!hit)
        return;
    play_sound_variant(game_sounds_play_wall, b.kind - 1);
    m.x = g_hit_x + g_hit_nx * 0.01f;
    m.y = g_hit_y + g_hit_ny * 0.01f;
    // A ball already moving away keeps its velocity; reflecting it would send it back into the
    // wall.
    if (b.vx * g_hit_nx + b.vy * g_hit_ny < 0.0f)
        reflect(b, g_hit_nx, g_hit_ny);
}

// Each edge acts only on a ball moving outwards, so one already on its way back is not turned
// again. There is no bottom edge: balls leave there and lost() picks them up.
void edge_bounce(Ball& b, Move& m)
{
    bool bounced = false;
    if (m.x < EDGE_MIN && b.vx < 0.0f) {
        m.x = EDGE_MIN;
        b.vx = -b.vx;
        bounced = true;
    } else if (m.x > EDGE_MAX && b.vx > 0.0f) {
        m.x = EDGE_MAX;
        b.vx = -b.vx;
        bounced = true;
    }
    if (g_setting_collision && m.y < g_view_top_edge && b.vy < 0.0f) {
        // Never moved down against its motion: a ball already within 0.01 of
        // the edge stays where it was.
        m.y = std::min(g_view_top_edge + 0.01f, m.oy);
        b.vy = -b.vy;
        bounced = true;
    }
    // After a bounce at the view's top edge vy is positive, so this test cannot flip it a second
    // time.
    if (m.y < 0.0f && b.vy < 0.0f) {
        m.y = 0.01f;
        b.vy = -b.vy;
        bounced = true;
    }
    if (!bounced)
        return;
    play_sound_variant(game_sounds_play_wall, (g_hit_sound_counter + b.kind - 1) % 3);
    // Adding 2 modulo 3 visits all variants in turn: for kind 1 and a counter from 0 the picks are
    // 0, 2, 1, 0.
    g_hit_sound_counter += 2;
    if (g_ball_speed > 0.0f) {
        // Each edge bounce closes 2 percent of the gap to the maximum. With g_ball_speed 0.5 and a
        // maximum of 1.0, k is 1.02. The check above avoids a division by zero, and top_speed then
        // caps the result.
        const float k = 1.0f + 0.02f * (g_ball_speed_max - g_ball_speed) / g_ball_speed;
        b.vx *= k;
        b.vy *= k;
    }
}

// Scales both components by the same factor, so the direction is kept. It runs after edge_bounce,
// which may have just sped the ball up.
void top_speed(Ball& b)
{
    const float speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    if (speed > g_ball_speed_max && speed > 0.0f) {
        const float k = g_ball_speed_max / speed;
        b.vx *= k;
        b.vy *= k;
    }
}

// c and r are the brick's cell, c0 and r0 the cell the ball came from. Comparing the pairs tells
// which side was entered, and so which velocity component flips.
struct CellHit {
    int c, r, c0, r0;
    bool found;
};

// The first cell with a standing brick on the segment from old to new,
// walked cell by cell; new moves to where the segment enters that cell.
CellHit walk_cells(Move& m)
{
    const float dx = m.x - m.ox, dy = m.y - m.oy;
    int cx = static_cast<int>(std::floor(m.ox * 40.0f));
    int cy = static_cast<int>(std::floor(m.oy * 30.0f));
    const int ex = static_cast<int>(std::floor(m.x * 40.0f));
    const int ey = static_cast<int>(std::floor(m.y * 30.0f));
    const int step_x = dx > 0.0f ? 1 : -1;
    const int step_y = dy > 0.0f ? 1 : -1;
    const float inf = 1e30f;
    // t_x and t_y are the fractions of the move at which the next column and row borders are
    // crossed. Going from x 0.01 to 0.06, column 1 starts at (0.025 - 0.01) / 0.05 = 0.3 and, with
    // d_x 0.5, column 2 at 0.8. An axis without motion gets a huge value and is never chosen
    // first.
    float t_x = dx != 0.0f ? ((static_cast<float>(cx + (dx > 0.0f ? 1 : 0)) / 40.0f) - m.ox) / dx : inf;
    float t_y = dy != 0.0f ? ((static_cast<float>(cy + (dy > 0.0f ? 1 : 0)) / 30.0f) - m.oy) / dy : inf;
    const float d_x = dx != 0.0f ? 1.0f / 40.0f / std::fabs(dx) : inf;
    const float d_y = dy != 0.0f ? 1.0f / 30.0f / std::fabs(dy) : inf;
    // One step per border crossed, so the walk ends in the cell of the new point. The starting
    // cell is not tested.
    const int steps = std::abs(ex - cx) + std::abs(ey - cy);
    for (int i = 0; i < steps; ++i) {
        const int pc = cx, pr = cy;
        float t = 0.0f;
        if (t_x < t_y) {
            cx += step_x;
            t = t_x;
            t_x += d_x;
        } else {
            cy += step_y;
            t = t_y;
            t_y += d_y;
        }
        if (grid_inside(cx, cy) && hits_at(cx, cy) > 0) {
            t = std::clamp(t, 0.0f, 1.0f);
            m.x = m.ox + dx * t;
            m.y = m.oy + dy * t;
            return {cx, cy, pc, pr, true};
        }
    }
    return {0, 0, 0, 0, false};
}

// Moves of at most one column and one row need only the cell of the new point tested. Longer ones
// could jump over a brick and are walked cell by cell.
CellHit brick_cell(Move& m)
{
    const int c = static_cast<int>(m.x * 40.0f), r = static_cast<int>(m.y * 30.0f);
    const int c0 = static_cast<int>(m.ox * 40.0f), r0 = static_cast<int>(m.oy * 30.0f);
    if (std::abs(c - c0) > 1 || std::abs(r - r0) > 1)
        return walk_cells(m);
    const bool found = grid_inside(c, r) && hits_at(c, r) > 0;
    return {c, r, c0, r0, found};
}

// Step 11: the live enemies within reach of new take the ball's hit, or hold
// an armed bomb.
void enemy_hits(Ball& b, Move& m, float s)
{
    constexpr float REACH = 0.024f;
    for (int j = 0; j < g_enemy_count;) {
        Enemy& e = g_enemies[j];
        const float dx = m.x - e.x, dy = m.y - e.y;
        if (!(std::sqrt(dx * dx + dy * dy) < REACH)) {
            ++j;
            continue;
        }
        // A ball with a bomb deals no hit and does not bounce. If several enemies are in reach,
        // the last one becomes the holder.
        if (b.bomb_timer >= 1) {
            if (b.bomb_timer == 1)
                b.bomb_timer = BOMB_STUCK;
            b.holder = j;
            ++j;
            continue;
        }
        play_sound(g_snd_enemy);
        // The second argument is the strength of the hit: 6 for kind 2, 3 for kind 3 and 1 for
        // other balls.
        e.pointsdevie = enemy_life_after_hit(e.pointsdevie, b.kind == 2 ? 6 : b.kind == 3 ? 3 : 1);
        const bool killed = e.pointsdevie <= 0;
        Vec2 v;
        v.set(b.vx, b.vy);
        v = enemy_bounce(v, enemy_normal(e.x, e.y, m.x, m.y, v), killed);
        b.vx = v.u;
        b.vy = v.v;
        if (killed) {
            e.pointsdevie = 0;
            g_pending_points += 500 * g_score_multiplier;
            // j is not advanced after a kill, which relies on enemy_destroy taking the entry out
            // of the list, so that the next enemy is found at the same index.
            enemy_destroy(j, m.x, m.y, true);
        } else {
            debris_burst(8, m.x, m.y);
            e.hit_timer = g_frame_rate / 2;
            ++j;
        }
        // Later enemies in this loop are measured against the corrected point and meet the bounced
        // velocity.
        m.x = m.ox + b.vx * s;
        m.y = m.oy + b.vy * s;
    }
}

// Appends a plain ball that shares the original's position but none of its bonuses. Called before
// the original is turned, so the copy is given its own flipped component here. With the list full,
// nothing is added.
void split(const Ball& b, const CellHit& hit)
{
    if (g_ball_count >= BALL_CAPACITY)
        return;
    Ball copy = b;
    copy.kind = 1;
    copy.damage = 1;
    copy.size = 1;
    copy.steer = 0;
    copy.splits = 0;
    copy.bomb_timer = 0;
    // Odd and even remaining counts alternate between halving and doubling the component along the
    // brick's side, so that successive copies spread out. A component near zero is tripled
    // instead.
    float m = (-b.splits) % 2 == 1 ? 0.5f : 2.0f;
    if (hit.r != hit.r0) {
        if (std::fabs(b.vx) < STEEP)
            m = 3.0f;
        copy.vx = b.vx * m;
        copy.vy = -b.vy;
    } else if (hit.c != hit.c0) {
        if (std::fabs(b.vy) < STEEP)
            m = 3.0f;
        copy.vx = -b.vx;
        copy.vy = b.vy * m;
    }
    g_balls[g_ball_count++] = copy;
}

void brick_hit(Ball& b, Move& m)
{
    const CellHit hit = brick_cell(m);
    if (!hit.found)
        return;
    const int c = hit.c, r = hit.r;
    const int h = hits_at(c, r);
    // An armed bomb sticks to the brick it meets. If enemy_hits attached it earlier in this
    // substep, the timer is already above 1 and the holder stays.
    if (b.bomb_timer == 1) {
        b.bomb_timer = BOMB_STUCK;
        b.holder = -1;
    }
    if (h < SPLIT_HITS && b.splits < 0) {
        split(b, hit);
        // Counts up towards 0, where splitting ends. It advances even when the full list allowed
        // no copy.
        ++b.splits;
    }
    if (!(b.kind == 2 && h <= UNBREAKABLE_HITS)) {
        // The row change is tested first, so a diagonal entry flips vy and not vx. The sign test
        // requires motion towards the brick, and the ball goes back to its old point so that it
        // stays outside.
        if (r != hit.r0 && static_cast<float>(r - hit.r0) * b.vy > 0.0f) {
            b.vy = -b.vy;
            m.x = m.ox;
            m.y = m.oy;
        } else if (c != hit.c0 && static_cast<float>(c - hit.c0) * b.vx > 0.0f) {
            b.vx = -b.vx;
            m.x = m.ox;
            m.y = m.oy;
        }
    }
    if (b.bomb_timer != 0) {
        b.bomb_col = c;
        b.bomb_row = r;
    } else {
        // Damage is limited to the remaining hits: 3 hits against damage 1000 takes 3. Bricks at
        // 5000 or more take none.
        if (h < UNBREAKABLE_HITS)
            grid_damage_brick(g_level.cells, c, r, std::min(h, b.damage));
        debris_burst(16, m.x, m.y);
    }
    const int now = hits_at(c, r);
    if (now >= UNBREAKABLE_HITS) {
        play_sound_variant(game_sounds_play_hard_brick, (g_hit_sound_counter + b.kind - 1) % 3);
        g_hit_sound_counter += 2;
    } else {
        g_pending_points += 50 * g_score_multiplier;
    }
    if (now != 0) {
        brick_break_add(1, 50.0f, c, r);
        play_sound_variant(game_sounds_play_wall, b.kind - 1);
    } else {
        grid_damage_brick(g_level.cells, c, r, g_break_damage);
        // Comes on top of the 50 points for the touch. With g_bonus_level 2 and multiplier 3 this
        // adds 3050 * 3 = 9150, for 9300 in all.
        g_pending_points += (1500 * g_bonus_level + 50) * g_score_multiplier;
        play_sound_variant(game_sounds_play_brick, (g_hit_sound_counter + b.kind - 1) % 3);
        g_hit_sound_counter += 2;
        capsule_roll((static_cast<float>(c) + 0.5f) * GRID_CELL_WIDTH, (static_cast<float>(r) + 0.5f) / 30.0f);
    }
    g_rise_check = 1;
}

bool lost(const Ball& b)
{
    const float line = g_helper_active ? g_helper_paddle.y : g_paddle.y + g_paddle.y_offset;
    // The limit is 0.6 below the active paddle line but at most 4.1: a line at 0.9 gives 1.5, one
    // at 3.8 gives 4.1.
    return b.y > std::min(4.1f, line + 0.6f);
}

} // namespace

Ball ball_resting(float x, float y, int launch_timer)
{
    Ball b{};
    b.x = x;
    b.y = y;
    b.kind = 1;
    b.damage = 1;
    b.size = 1;
    b.holder = -1;
    b.launch_timer = launch_timer;
    return b;
}

Vec2 enemy_normal(float ex, float ey, float bx, float by, Vec2 v)
{
    Vec3 n;
    n.set(ex - bx, ey - by, 0.0f);
    if (n.length() <= RESTING)
        n.set(v.u, v.v, 0.0f);  // the ball reverses
    n.normalize();
    Vec2 out;
    out.set(n.x, n.y);
    return out;
}

Vec2 enemy_bounce(Vec2 v, Vec2 n, bool killed)
{
    // The reflection keeps the speed, so k is the length that the turned velocities below are
    // scaled to.
    const float d = v.u * n.u + v.v * n.v;
    v.u -= 2.0f * d * n.u;
    v.v -= 2.0f * d * n.v;
    const float k = std::sqrt(v.u * v.u + v.v * v.v);
    if (killed) {
        for (float limit : {RESTING, STEEP}) {
            // The first pass looks for a nearly horizontal velocity and the second for a nearly
            // vertical one, working on whatever the first pass left.
            const bool flat = limit == RESTING ? std::fabs(v.v) < STEEP : std::fabs(v.u) < STEEP;
            if (!flat)
                continue;
            if (std::fabs(n.v) < limit)
                v.set(-k * n.v, k * n.u);
            else if (std::fabs(n.u) < limit)
                v.set(-k * n.v, -k * n.v);
            else
                v.set(-k * n.u, -k * n.v);
        }
    } else if (std::fabs(v.v) < STEEP) {
        // A head-on horizontal hit would bounce level for ever: (0.5, 0) on normal (1, 0) reflects
        // to (-0.5, 0), and this turns it to (0, 0.5). With a slanted normal the ball leaves
        // straight away from the enemy.
        if (std::fabs(n.v) < STEEP)
            v.set(-k * n.v, k * n.u);
        else
            v.set(-k * n.u, -k * n.v);
    }
    return v;
}

bool ball_substep(int index, int n, float s, bool& helper_hit)
{
    Ball& b = g_balls[index];
    const float speed = std::sqrt(b.vx * b.vx + b.vy * b.vy);
    // Far too fast balls lose 10 percent per substep until they are within twice g_ball_speed.
    if (speed > 2.0f * g_ball_speed) {
        b.vx *= 0.9f;
        b.vy *= 0.9f;
    }
    if (g_paddle.rising != 1 && b.launch_timer > 0)
        --b.launch_timer;
    // Restricted to substep 0, so holding the button turns the ball by 4 degrees per frame however
    // many substeps there are.
    if (n == 0 && b.steer == 1 && g_right_click == 1) {
        const float k = std::sqrt(b.vx * b.vx + b.vy * b.vy);
        const float a = std::atan2(b.vy, b.vx) + 4.0f * MATH_DEGREE;
        b.vx = k * std::cos(a);
        b.vy = k * std::sin(a);
    }
    if (resting(b)) {
        rest_or_launch(b);
        // A resting ball skips all collision tests but can still be lost.
        if (!lost(b))
            return true;
        ball_remove(index);
        return false;
    }
    if (n == 0 && b.kind == 2) {
        const int r = game_rand() % 100;
        // The first argument runs from 0.625 to 1.8625 for size 1 and grows with the ball: size 4
        // multiplies it by 1.5.
        particle_add_kind0(static_cast<float>(r + 50) * 0.0125f * (static_cast<float>(b.size - 1) / 6.0f + 1.0f), b.x,
                           b.y);
    }
    const bool stuck = bomb_countdown(b);
    // Built after bomb_countdown, which may have moved the ball onto its enemy. New equals old
    // here, so a stuck ball stays put.
    Move m{b.x, b.y, b.x, b.y};
    if (!stuck) {
        m.x = b.x + b.vx * s;
        m.y = b.y + b.vy * s;
        if (!paddle_bounce(b, m, s)) {
            helper_bounce(b, m, s, helper_hit);
            wall_bounce(b, m);
            boss_ball_contact(b, m.ox, m.oy, m.x, m.y, s);
            enemy_hits(b, m, s);
        }
        edge_bounce(b, m);
        top_speed(b);
        brick_hit(b, m);
    }
    b.x = m.x;
    b.y = m.y;
    if (!lost(b))
        return true;
    ball_remove(index);
    return false;
}

void ball_substeps_run()
{
    const float s = g_substep_factor;
    const int substeps = static_cast<int>(g_ball_substeps);
    for (int n = 0; n < substeps; ++n) {
        beam_flight(s);
        bool helper_hit = false;
        // The index advances only when the ball survives, since a removal changes the list. The
        // count is read again each time, so a ball added by a split already moves in this substep.
        for (int i = 0; i < g_ball_count;)
            if (ball_substep(i, n, s, helper_hit))
                ++i;
        paddle_motion(s);
        if (g_helper_active == 1 && !helper_hit)
            helper_follow(s);
    }
}
