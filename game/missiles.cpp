// The paddle's missiles and guns.
#include <algorithm>
#include <cmath>

#include "engine/core/input_state.h"
#include "game/area_effects.h"
#include "game/boss_play.h"
#include "game/brick_grid.h"
#include "game/debris.h"
#include "game/enemies.h"
#include "game/enemy_play.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/object_lists.h"
#include "game/play_sound.h"
#include "game/play_state.h"

namespace {

constexpr float MISSILE_SPEED = 0.01f;
constexpr int UNBREAKABLE_HITS = 5000;

// Positions are fractions of a grid 40 columns by 30 rows to the unit. Clamping keeps the index
// usable for a missile outside the grid: y = -0.5 gives row 0.
int column_of(float x) { return std::clamp(static_cast<int>(x * 40.0f), 0, GRID_COLUMNS - 1); }
int row_of(float y) { return std::clamp(static_cast<int>(y * 30.0f), 0, GRID_ROWS - 1); }

// An empty cell reads as 0 whatever its hits field holds, so callers can test for a standing brick
// with one value.
int hits_at(int column, int row)
{
    const BrickCell& cell = g_level.cells[grid_index(column, row)];
    return cell.id == BRICK_CELL_EMPTY ? 0 : cell.hits;
}

// A missile's hit on the brick in the cell (hit value h > 0).
void missile_hit(Missile& m, int column, int row, int h)
{
    // Such a brick takes no damage and gives no points. Setting hits_left to 0 makes
    // missiles_update remove the missile in the same pass.
    if (h > UNBREAKABLE_HITS) {
        m.hits_left = 0;
        play_sound_variant(game_sounds_play_hard_brick, g_hit_sound_counter % 3);
        return;
    }
    grid_damage_brick(g_level.cells, column, row, 1);
    g_pending_points += 50 * g_score_multiplier;
    // Read again after the damage: any value other than 0 means this hit did not use the brick up,
    // so it only flashes.
    if (hits_at(column, row) != 0) {
        brick_break_add(1, 50.0f, column, row);
        return;
    }
    play_sound_variant(game_sounds_play_brick, g_hit_sound_counter % 3);
    grid_damage_brick(g_level.cells, column, row, g_break_damage);
    // On top of the 50 for the hit, a used-up brick gives 50 on an ordinary level and 1550 on a
    // bonus level, each times the multiplier.
    g_pending_points += (1500 * g_bonus_level + 50) * g_score_multiplier;
    g_rise_check = 1;
    if (m.hits_left > 0)
        --m.hits_left;
}

// Moves the missile up; when it crossed rows, the first row of the way with
// a standing brick stops it there.
void missile_move(Missile& m, float factor)
{
    const int old_row = row_of(m.y);
    m.y -= factor * MISSILE_SPEED;
    const int column = column_of(m.x);
    const int new_row = row_of(m.y);
    // The old row was examined on an earlier step, so a crossing starts one row above it. With
    // factor 4, y goes from 0.5 to 0.46, row 15 to 13, and rows 14 and 13 are examined. Without a
    // crossing only the current row is.
    const int first = new_row < old_row ? old_row - 1 : new_row;
    for (int row = first; row >= new_row; --row) {
        const int h = hits_at(column, row);
        if (h <= 0)
            continue;
        // Puts the missile just inside the bottom of the brick's row. A brick in row 14 gives 15 /
        // 30 - 0.0001 = 0.4999, so a fast missile does not end up beyond the brick it hit.
        if (row != new_row)
            m.y = static_cast<float>(row + 1) / 30.0f - 0.0001f;
        missile_hit(m, column, row, h);
        return;
    }
}

// The first enemy within reach takes the missile's hit; true when one did.
bool missile_enemy_hit(const Missile& m)
{
    constexpr float REACH = 0.0144f;
    for (int j = 0; j < g_enemy_count; ++j) {
        Enemy& e = g_enemies[j];
        const float dx = e.x - m.x, dy = e.y - m.y;
        // The test on dx alone rejects most distant enemies before the square root is needed.
        if (!(std::fabs(dx) < REACH && std::sqrt(dx * dx + dy * dy) < REACH))
            continue;
        const int32_t life = e.pointsdevie;
        e.pointsdevie = enemy_life_after_hit(life, 1);
        // Judged by the life before the hit: with 2 or more the enemy survives one point of damage
        // and shows debris, with less it is destroyed and scores.
        if (life >= 2) {
            debris_burst(8, e.x, e.y);
            e.hit_timer = g_frame_rate / 2;
        } else {
            enemy_destroy(j, e.x, e.y, true);
            g_pending_points += 500 * g_score_multiplier;
        }
        // Leaves at once, so one missile hits at most one enemy and e is not used after
        // enemy_destroy.
        return true;
    }
    return false;
}

} // namespace

void missiles_update(float factor)
{
    for (int i = 0; i < g_missile_count;) {
        Missile& m = g_missiles[i];
        missile_move(m, factor);
        // The boss is tested first, and a hit there skips the enemies. Either hit removes the
        // missile whatever its hits_left.
        if (boss_hit_test(m.x, m.y, 1) == 1 || missile_enemy_hit(m)) {
            missile_remove(i);
            // i stays put, because missile_remove has moved the last missile into this slot and it
            // still needs its update.
            continue;
        }
        // m.y below 0 is past the top. With g_setting_collision on, a missile also goes once it is
        // more than 0.2 above g_camera_y.
        if (m.hits_left == 0 || m.y < 0.0f || (g_setting_collision && m.y < g_camera_y - 0.2f))
            missile_remove(i);
        else
            ++i;
    }
}

void guns_fire()
{
    // Row g_gun_level - 1 holds that level's offsets, of which the first g_gun_level are used.
    // They are fractions of the paddle's target width, so the guns spread with it.
    static constexpr float OFFSETS[5][5] = {{0.0f},
                                            {-0.0225f, 0.0225f},
                                            {0.0f, -0.0225f, 0.0225f},
                                            {-0.0225f, 0.0225f, -0.051f, 0.051f},
                                            {0.0f, -0.051f, 0.051f, -0.0225f, 0.0225f}};
    if (g_left_click != 1 || g_gun_level < 1 || g_gun_level > 5)
        return;
    const float y = g_paddle.y + g_paddle.y_offset - 0.02f;
    // When the missile list is full, missile_add refuses and the remaining shots of the salvo are
    // dropped.
    for (int k = 0; k < g_gun_level; ++k)
        missile_add(1, g_paddle.x + OFFSETS[g_gun_level - 1][k] * g_paddle.target_width, y);
    // Consumes the click, so each one fires a single salvo; a click that finds no usable gun level
    // is left set.
    g_left_click = 0;
    play_sound_shot(game_sounds_play_shot);
}
