/*
 * Places, finds, damages and removes bricks on a grid where a brick is a rectangle of cells
 * sharing one id, made of a type and a serial. No separate list of rectangles is kept here:
 * grid_brick_extent recovers a brick from any of its cells by searching for equal ids, and the
 * editing functions build on it. g_next_serial is the shared state that numbers new bricks;
 * removal closes the gap in the serials and recomputes it. Placing and removing also notify the
 * overlay, while stamping and clearing touch the cells alone.
 */
#include "game/brick_grid.h"

#include <algorithm>

#include "engine/view_2d.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"

namespace {

constexpr int EXTENT_REACH_BEFORE = 8;  // the scan window: 8 cells left and up,
constexpr int EXTENT_REACH_AFTER = 7;   // 7 right and down
constexpr int HITS_CEILING = 32767;

// Clamped while still wide, because narrowing first would wrap: 40000 would turn into a negative
// count.
int16_t clamp_hits(long long hits)
{
    return static_cast<int16_t>(std::clamp<long long>(hits, HITS_FLOOR, HITS_CEILING));
}

BrickFootprint id_footprint(uint32_t id)
{
    return brick_footprint(static_cast<int>(brick_id_type(id)));
}

// Calls f(cell) for every cell of the rectangle that lies inside the grid.
template <typename Grid, typename F>
void for_each_cell(Grid* grid, int column, int row, int columns, int rows, F f)
{
    // The rectangle is cut to the grid, so callers may pass one that overhangs: column -2 with 5
    // columns visits 0 to 2. The ends are added in 64 bits so that large sizes cannot overflow.
    const int c0 = std::max(column, 0);
    const int r0 = std::max(row, 0);
    const int c1 = std::min<long long>(static_cast<long long>(column) + columns, GRID_COLUMNS);
    const int r1 = std::min<long long>(static_cast<long long>(row) + rows, GRID_ROWS);
    for (int c = c0; c < c1; c++)
        for (int r = r0; r < r1; r++) f(grid[grid_index(c, r)]);
}

struct Extent {
    int column, row, columns, rows;
    bool empty() const { return columns <= 0 || rows <= 0; }
};

// Works on copies of the position, since grid_brick_extent overwrites its arguments. An empty or
// outside cell comes back with no columns and rows, which empty() reports.
Extent extent_of(const BrickCell* grid, int column, int row)
{
    int columns = 0, rows = 0;
    grid_brick_extent(grid, column, row, columns, rows);
    return {column, row, columns, rows};
}

void empty_cells(BrickCell* grid, const Extent& e)
{
    for_each_cell(grid, e.column, e.row, e.columns, e.rows, [](BrickCell& cell) {
        cell.id = BRICK_CELL_EMPTY;
        cell.hits = 0;
    });
}

}  // namespace

bool grid_footprint_fits(int column, int row, BrickFootprint size)
{
    // The size is compared with the room left instead of being added to the position, which avoids
    // overflow. grid_inside must pass first, so that the room is positive.
    return grid_inside(column, row) && size.columns >= 1 && size.rows >= 1 &&
           size.columns <= GRID_COLUMNS - column && size.rows <= GRID_ROWS - row;
}

// The position is both input and output: any cell of the brick goes in, its top left cell comes
// out. The result is the box around all cells in the window with the same id.
void grid_brick_extent(const BrickCell* grid, int& column, int& row, int& columns, int& rows)
{
    const uint32_t id = grid_inside(column, row) ? grid[grid_index(column, row)].id : BRICK_CELL_EMPTY;
    if (id == BRICK_CELL_EMPTY) {
        // Nothing found is reported as a position just past the grid with zero size, so loops over
        // the result do nothing.
        column = GRID_COLUMNS;
        row = GRID_ROWS;
        columns = 0;
        rows = 0;
        return;
    }
    // A brick wider or taller than the window is still found whole.
    const BrickFootprint size = id_footprint(id);
    // The reach grows with the brick: for one 10 columns wide asked about at its last column, the
    // first cell lies 9 to the left, beyond the usual 8.
    const int left = std::max(EXTENT_REACH_BEFORE, size.columns);
    const int up = std::max(EXTENT_REACH_BEFORE, size.rows);
    const int right = std::max(EXTENT_REACH_AFTER, size.columns - 1);
    const int down = std::max(EXTENT_REACH_AFTER, size.rows - 1);
    int c_min = GRID_COLUMNS, r_min = GRID_ROWS, c_max = -1, r_max = -1;
    const int c0 = std::max(column - left, 0), c1 = std::min(column + right, GRID_COLUMNS - 1);
    const int r0 = std::max(row - up, 0), r1 = std::min(row + down, GRID_ROWS - 1);
    for (int c = c0; c <= c1; c++) {
        for (int r = r0; r <= r1; r++) {
            if (grid[grid_index(c, r)].id != id) continue;
            c_min = std::min(c_min, c);
            c_max = std::max(c_max, c);
            r_min = std::min(r_min, r);
            r_max = std::max(r_max, r);
        }
    }
    column = c_min;
    row = r_min;
    columns = c_max - c_min + 1;
    rows = r_max - r_min + 1;
}

uint32_t grid_place_brick(BrickCell* grid, int column, int row, int type, int hits)
{
    // Each refusal returns the serial unchanged, whereas a placement returns the next one, so a
    // caller can tell them apart by comparing.
    if (!grid_inside(column, row) || type < 0 || type >= BRICK_TYPE_COUNT) return g_next_serial;
    const uint32_t here = grid[grid_index(column, row)].id;
    Extent target{column, row, 0, 0};
    if (here != BRICK_CELL_EMPTY && brick_id_type(here) == static_cast<uint32_t>(type)) {
        // Placing a type on a brick of the same type targets that whole brick, wherever in it the
        // cell lies, and strengthens it instead of adding another.
        target = extent_of(grid, column, row);
    } else {
        const BrickFootprint size = brick_footprint(type);
        if (!grid_footprint_fits(column, row, size)) return g_next_serial;
        target.columns = size.columns;
        target.rows = size.rows;
        // A new brick needs its whole footprint empty; one occupied cell refuses it before
        // anything is written.
        bool free = true;
        for_each_cell(grid, column, row, size.columns, size.rows,
                      [&](const BrickCell& cell) { free = free && cell.id == BRICK_CELL_EMPTY; });
        if (!free) return g_next_serial;
    }
    // One id serves every cell of the brick, which is what lets grid_brick_extent find it again.
    const uint32_t id = brick_id_make(static_cast<uint32_t>(type), g_next_serial);
    for_each_cell(grid, target.column, target.row, target.columns, target.rows, [&](BrickCell& cell) {
        if (cell.id != BRICK_CELL_EMPTY && brick_id_type(cell.id) == static_cast<uint32_t>(type)) {
            // Existing cells gain one hit and ignore the hits argument. While g_editor_place_held
            // is set they gain none, so a held placement does not keep adding.
            if (g_editor_place_held == 0) cell.hits = clamp_hits(cell.hits + 1LL);
        } else {
            cell.id = id;
            cell.hits = clamp_hits(hits);
        }
    });
    grid_overlay_mark(target.column * 3, target.row * 2, target.columns, target.rows);
    return ++g_next_serial;
}

void grid_stamp_brick(BrickCell* grid, int column, int row, uint32_t id, int hits)
{
    if (!grid_inside(column, row)) return;
    const BrickFootprint size = id_footprint(id);
    // Unlike grid_place_brick, this overwrites whatever lies there, accepts a footprint cut by the
    // edge and leaves g_next_serial alone, so the caller answers for the id.
    for_each_cell(grid, column, row, size.columns, size.rows, [&](BrickCell& cell) {
        cell.id = id;
        cell.hits = clamp_hits(hits);
    });
}

void grid_remove_brick(BrickCell* grid, int column, int row)
{
    if (!grid_inside(column, row)) return;
    // The id is read before the cells are emptied, because renumbering needs its serial
    // afterwards.
    const uint32_t id = grid[grid_index(column, row)].id;
    const Extent e = extent_of(grid, column, row);
    if (e.empty()) return;
    empty_cells(grid, e);
    // Keeps serials without gaps: removing 2 from 1, 2, 3 turns 3 into 2, and the next serial
    // becomes 3. Ids held elsewhere may therefore change with a removal.
    grid_renumber(grid, brick_id_serial(id));
    grid_overlay_erase(e.column * 3, e.row * 2, e.columns, e.rows);
    grid_dirty_grow(e.column * 3, e.row * 2, e.columns, e.rows);
}

void grid_clear_brick(BrickCell* grid, int column, int row)
{
    if (!grid_inside(column, row)) return;
    const Extent e = extent_of(grid, column, row);
    // Other bricks keep their serials, so a gap remains until a renumbering.
    if (!e.empty()) empty_cells(grid, e);
}

void grid_damage_brick(BrickCell* grid, int column, int row, int damage)
{
    if (!grid_inside(column, row)) return;
    // Id and extent are taken once, before any change, and then serve both the moving instance and
    // the cells.
    const uint32_t id = grid[grid_index(column, row)].id;
    const Extent e = extent_of(grid, column, row);
    if (id == BRICK_CELL_EMPTY) return;
    if (BrickInstance* instance = brick_instance_of(brick_id_serial(id))) {
        // The height is adjusted from the current angle, so this must come before the angle is
        // reset. With 3 rows at 45 degrees, y grows by 3 x 45 / 30 / 90 = 0.05.
        if (g_bonus_level && g_view2d.perspective && instance->state == BRICK_TURNING)
            instance->y += static_cast<float>(e.rows) * instance->angle / 30.0f / 90.0f;
        instance->angle = -100.0f;
        instance->state = BRICK_RISING;
    }
    for_each_cell(grid, e.column, e.row, e.columns, e.rows, [&](BrickCell& cell) {
        long long hits = cell.hits;
        // Negative counts are left alone by damage, and a damage of -1 changes no count at all.
        // The brick stays in the grid whatever the result.
        if (hits >= 0 && damage != -1) hits -= damage;
        cell.hits = clamp_hits(hits);
    });
}

void grid_add_hits(BrickCell* grid, int column, int row, int amount)
{
    // Acts on bricks whose count is negative, judged by the one cell given; the amount then goes
    // to every cell of the brick.
    if (!grid_inside(column, row) || grid[grid_index(column, row)].hits >= 0) return;
    const Extent e = extent_of(grid, column, row);
    for_each_cell(grid, e.column, e.row, e.columns, e.rows,
                  [&](BrickCell& cell) { cell.hits = clamp_hits(static_cast<long long>(cell.hits) + amount); });
}

void grid_renumber(BrickCell* grid, uint32_t removed_serial)
{
    for (int i = 0; i < GRID_CELLS; i++) {
        BrickCell& cell = grid[i];
        // Subtracting from the whole id lowers its serial and keeps the type, as a serial above
        // another is at least 1 and nothing is borrowed from the type.
        if (cell.id != BRICK_CELL_EMPTY && brick_id_serial(cell.id) > removed_serial) cell.id -= 1;
    }
    grid_next_serial(grid);
}

void grid_next_serial(const BrickCell* grid)
{
    // Starting from 0 makes the first serial of an empty grid 1. Empty cells are skipped because
    // their marker is not a brick's id.
    uint32_t highest = 0;
    for (int i = 0; i < GRID_CELLS; i++)
        if (grid[i].id != BRICK_CELL_EMPTY) highest = std::max(highest, brick_id_serial(grid[i].id));
    g_next_serial = highest + 1;
}
