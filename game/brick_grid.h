// Operations on a level's brick grid (the cells of a LevelBlock). Every
// operation checks each cell it reads or writes against the 40 x 120 grid;
// a cell outside it makes the operation do nothing.
#pragma once

#include <cstdint>

#include "game/brick_types.h"
#include "game/level_file.h"

// Whether a footprint with this top-left cell lies wholly inside the grid.
bool grid_footprint_fits(int column, int row, BrickFootprint size);

// The bounding box of the cells around (column, row) that carry the cell's
// id: at least the 16 x 16 cells from 8 left and up to 7 right and down, and
// as far as the id's type footprint reaches. Gives the top-left cell in
// column/row and the size; for an empty cell column 40, row 120 and a size of
// 0 or less.
void grid_brick_extent(const BrickCell* grid, int& column, int& row, int& columns, int& rows);

// Editor placement of a brick (or of a hit on a brick of the same type).
// Returns g_next_serial, unchanged when the placement is refused.
uint32_t grid_place_brick(BrickCell* grid, int column, int row, int type, int hits);

// Writes id and hits into the cells of the id's type footprint from the
// top-left cell (cells outside the grid are left out).
void grid_stamp_brick(BrickCell* grid, int column, int row, uint32_t id, int hits);

// Empties the brick, renumbers the serials above it and erases its overlay
// marks (an editor operation: play keeps serials).
void grid_remove_brick(BrickCell* grid, int column, int row);
// Empties the brick's cells only.
void grid_clear_brick(BrickCell* grid, int column, int row);
// Takes damage from every cell of the brick (never below -32; damage -1 only
// applies that floor) and bumps its instance.
void grid_damage_brick(BrickCell* grid, int column, int row, int damage);
// Adds to the hit value of a breaking brick (held at 32,767).
void grid_add_hits(BrickCell* grid, int column, int row, int amount);
// Lowers every serial above the removed one by 1; then g_next_serial.
void grid_renumber(BrickCell* grid, uint32_t removed_serial);
// g_next_serial := highest serial + 1 (1 for an empty grid).
void grid_next_serial(const BrickCell* grid);
