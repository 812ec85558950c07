// Level files held in memory, read with a fixed set of brick types, then every
// grid operation over every cell. Aborts when a grid invariant breaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game/brick_grid.h"
#include "game/brick_types.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "game/object_lists.h"

namespace {

// Types 0..5: 1 x 1, 2 x 1, 2 x 2, 1 x 3, 6 x 1 and 30 x 1 cells; the others
// have no rectangle.
void set_brick_types()
{
    const float cells[][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 3}, {6, 1}, {30, 1}};
    for (BrickType& type : g_brick_types) type = BrickType{};
    for (int t = 0; t < 6; t++) {
        g_brick_types[t].u_right = cells[t][0] * 0.0625f;
        g_brick_types[t].v_bottom = cells[t][1] * 0.0625f;
    }
}

void require(bool condition)
{
    if (!condition) std::abort();
}

void check_grid(const LevelBlock& level)
{
    require(level.spawn_count <= LEVEL_SPAWN_CAPACITY);
    for (int c = 0; c < GRID_COLUMNS; c++) {
        for (int r = 0; r < GRID_ROWS; r++) {
            const BrickCell& cell = level.cells[grid_index(c, r)];
            require(cell.hits >= HITS_FLOOR);
            if (cell.id == BRICK_CELL_EMPTY) continue;
            require(brick_id_type(cell.id) < BRICK_TYPE_COUNT);
        }
    }
}

// Every brick as read covers its whole footprint inside the grid.
void check_footprints(const LevelBlock& level)
{
    for (int r = 0; r < GRID_ROWS; r++) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            const uint32_t id = level.cells[grid_index(c, r)].id;
            if (id == BRICK_CELL_EMPTY) continue;
            const bool top_left = (c == 0 || level.cells[grid_index(c - 1, r)].id != id) &&
                                  (r == 0 || level.cells[grid_index(c, r - 1)].id != id);
            if (!top_left) continue;
            const BrickFootprint size = brick_footprint(static_cast<int>(brick_id_type(id)));
            require(grid_footprint_fits(c, r, size));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game_state_reset_all();
    set_brick_types();
    grid_overlay_allocate();
    grid_overlay_clear();
    const uint8_t knob = size > 0 ? data[size - 1] : 0;
    if (level_block_read_memory(data, size, g_level)) {
        check_grid(g_level);
        check_footprints(g_level);
    }
    grid_next_serial(g_level.cells);

    BrickCell* grid = g_level.cells;
    for (int c = -1; c <= GRID_COLUMNS; c++) {
        for (int r = -1; r <= GRID_ROWS; r++) {
            int column = c, row = r, columns = 0, rows = 0;
            grid_brick_extent(grid, column, row, columns, rows);
            g_brick_break_count = 0;
            brick_break_add(1, 50.0f, c, r);
        }
    }
    for (float top = -0.5f; top < 4.5f; top += 0.37f) {
        brick_band_count(grid, top, 1.0f, 1.2f);
        brick_band_percent(grid, top, 1.0f, 1.2f);
    }
    // The brick instances (build, stamp, free) and 20 frames of bricks_update,
    // bonus level off and on, belong here once the brick animation is built.
    for (int c = -1; c <= GRID_COLUMNS; c++)
        for (int r = -1; r <= GRID_ROWS; r++) grid_damage_brick(grid, c, r, (knob % 7) - 1);
    check_grid(g_level);
    for (int c = -1; c <= GRID_COLUMNS; c++)
        for (int r = -1; r <= GRID_ROWS; r++) grid_add_hits(grid, c, r, knob * 300);
    check_grid(g_level);
    for (int c = -1; c <= GRID_COLUMNS; c++) {
        for (int r = -1; r <= GRID_ROWS; r++) {
            grid_place_brick(grid, c, r, (c * 7 + r + knob) % 8, knob - 40);
            if ((c + r) % 5 == 0) grid_stamp_brick(grid, c, r, grid[grid_index(0, 0)].id, knob);
        }
    }
    check_grid(g_level);
    for (int c = -1; c <= GRID_COLUMNS; c++) {
        for (int r = -1; r <= GRID_ROWS; r++) {
            if ((c + r + knob) % 2 == 0)
                grid_remove_brick(grid, c, r);
            else
                grid_clear_brick(grid, c, r);
        }
    }
    check_grid(g_level);
    grid_renumber(grid, knob);
    grid_overlay_flush();
    grid_overlay_free();
    return 0;
}
