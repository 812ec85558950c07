// One play frame of the brick instances: turns, the rise back after a hit,
// and on bonus levels the descent of turned bricks towards the paddle.
#include "game/brick_instances.h"

#include "game/brick_grid.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/particles.h"
#include "sound/game_sounds.h"
#include "sound/sound_output.h"

#include <algorithm>
#include <vector>

std::vector<int> g_brick_candidates;

namespace {

constexpr int NORMAL_TURN_LIMIT = 8;
constexpr float TURN_END = 90.0f;
constexpr int ORIGINAL_HITS_NO_DESCENT = 500;
constexpr int DESCENT_FLOOR_ROW = 115;
constexpr int CRUSH_PARTICLES = 80;
constexpr float CRUSH_ENERGY = 45.0f;
constexpr int CRUSH_POINTS = 1500;
constexpr float BAND_SLACK = 0.26666668f;

// Whether a cell holds no brick; cells outside the grid count as occupied.
bool cell_free(int column, int row)
{
    return grid_inside(column, row) && g_level.cells[grid_index(column, row)].id == BRICK_CELL_EMPTY;
}

bool bonus_candidate(const BrickInstance& b, const BrickCell& cell)
{
    if (cell.hits <= 0)
        return false;
    if (g_level_original.cells[grid_index(b.column, b.row)].hits >= ORIGINAL_HITS_NO_DESCENT)
        return false;
    const BrickFootprint f = brick_footprint(static_cast<int>(brick_id_type(cell.id)));
    for (int i = 0; i < f.columns; ++i)
        for (int j = 0; j < f.rows; ++j)
            if (!cell_free(b.column + i, b.row + f.rows + j))
                return false;
    return true;
}

bool band_candidate(const BrickInstance& b, const BrickCell& cell, int margin)
{
    if (cell.hits != 1)
        return false;
    const float top = g_view2d.perspective ? g_camera_y - margin / 30.0f : g_camera_y - BAND_SLACK;
    return (b.row + 1) / 30.0f > top && b.row / 30.0f < g_camera_y + g_view_height + BAND_SLACK;
}

bool point_crushes(float x, float y)
{
    const float half = g_paddle.target_width * 0.05f;
    const float line = g_paddle.y + g_paddle.y_offset;
    return x > g_paddle.x - half && x < g_paddle.x + half && y > line - 0.01f && y < line + 0.1f;
}

void crush(const BrickInstance& b)
{
    if (g_setting_sound_system == 1)
        sound_play(g_snd_explosion, 0);
    for (int n = 0; n < CRUSH_PARTICLES; ++n) {
        const int ox = game_rand_mod(20);
        const int oy = game_rand_mod(20);
        const int vx = game_rand_mod(16);
        const int vy = game_rand_mod(16);
        const int size = game_rand_mod(100);
        particle_add_kind2((size + 50) * 0.0125f * 1.5f, b.x + (ox - 10) * 0.0011111111f,
                           b.y + (oy - 10) * 0.0011111111f, (vx - 8) * 0.00066666666f, (vy - 8) * 0.00066666666f);
    }
    g_energy = std::max(g_energy - CRUSH_ENERGY, 0.0f);
    g_pending_points += g_score_multiplier * CRUSH_POINTS;
}

// The turned brick moves down by its own height in both grids, or breaks.
void descend(BrickInstance& b)
{
    const BrickCell& cell = g_level.cells[grid_index(b.column, b.row)];
    const uint32_t id = cell.id;
    if (id == BRICK_CELL_EMPTY)
        return;
    const int hits = cell.hits;
    const int original_hits = g_level_original.cells[grid_index(b.column, b.row)].hits;
    const BrickFootprint f = brick_footprint(static_cast<int>(brick_id_type(id)));
    const int breaking = -g_break_damage;
    if (!grid_footprint_fits(b.column, b.row + f.rows, f)) {
        grid_stamp_brick(g_level.cells, b.column, b.row, id, breaking);
        return;
    }
    grid_clear_brick(g_level.cells, b.column, b.row);
    grid_clear_brick(g_level_original.cells, b.column, b.row);
    b.row += f.rows;
    b.y += f.rows / 30.0f;

    bool crushed = false;
    for (int i = 0; i <= f.columns && !crushed; ++i)
        for (int j = 0; j <= f.rows && !crushed; ++j)
            crushed = point_crushes(b.x + i * GRID_CELL_WIDTH, b.y + j / 30.0f);
    if (crushed) {
        crush(b);
        grid_stamp_brick(g_level.cells, b.column, b.row, id, breaking);
    } else if (g_paddle.y + g_paddle.y_offset > b.y && b.row < DESCENT_FLOOR_ROW) {
        grid_stamp_brick(g_level.cells, b.column, b.row, id, hits);
    } else {
        grid_stamp_brick(g_level.cells, b.column, b.row, id, breaking);
    }
    grid_stamp_brick(g_level_original.cells, b.column, b.row, id, original_hits);
}

} // namespace

void bricks_update(float factor)
{
    const int margin = brick_visible_margin();
    g_brick_candidates.clear();
    int turning = 0;
    for (int serial = 0; serial < BRICK_INSTANCE_SLOTS; ++serial) {
        BrickInstance* b = g_brick_instances[serial];
        if (!b)
            continue;
        if (b->state == BRICK_RISING) {
            b->angle += 4.0f * factor;
            if (b->angle >= -1.0f) {
                b->angle = 0.0f;
                b->state = BRICK_IDLE;
            }
        } else if (b->state == BRICK_TURNING) {
            b->angle += 2.0f * factor;
            if (b->angle + 2.0f * factor >= TURN_END) {
                b->angle = 0.0f;
                b->state = BRICK_IDLE;
                if (g_bonus_level)
                    descend(*b);
            } else {
                ++turning;
            }
        } else if (b->state == BRICK_IDLE) {
            const BrickCell* cell = brick_instance_cell(*b);
            if (!cell || cell->id == BRICK_CELL_EMPTY)
                continue;
            const bool candidate = g_bonus_level ? bonus_candidate(*b, *cell) : band_candidate(*b, *cell, margin);
            if (candidate)
                g_brick_candidates.push_back(serial);
        }
    }
    const float limit = g_bonus_level ? g_level_number * 0.2f * 8.0f : static_cast<float>(NORMAL_TURN_LIMIT);
    if (!(turning < limit) || g_brick_candidates.empty())
        return;
    const int pick = game_rand_mod(static_cast<int>(g_brick_candidates.size()));
    BrickInstance* b = g_brick_instances[g_brick_candidates[pick]];
    if (!b)
        return;
    const BrickCell* cell = brick_instance_cell(*b);
    if (cell && cell->hits > 0)
        b->state = BRICK_TURNING;
}
