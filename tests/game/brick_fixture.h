// Bricks put straight into both level grids, for the brick tests.
#pragma once

#include "game/brick_grid.h"
#include "game/level_file.h"

// A brick of the type at its top-left cell, in g_level and g_level_original,
// with the next serial; returns that serial.
inline uint32_t put_brick(int type, int column, int row, int hits)
{
    const uint32_t serial = g_next_serial++;
    grid_stamp_brick(g_level.cells, column, row, brick_id_make(type, serial), hits);
    grid_stamp_brick(g_level_original.cells, column, row, brick_id_make(type, serial), hits);
    return serial;
}
