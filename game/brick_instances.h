// The animated brick instances of the level in play, one per breakable brick,
// indexed by serial.
#pragma once

#include "game/brick_types.h"
#include "game/level_file.h"

#include <vector>

// Empties the instance table (at program start).
void brick_instances_clear();
// One instance per brick of g_level with hits above 0, at its top-left cell.
void brick_instances_build();
// Frees every instance and empties the table.
void brick_instances_free();
// Redraws the grid overlay's shadow marks from the instances.
void brick_instances_stamp();

// Rows above the camera line that count as visible: 8, and in 3D with a view
// taller than 1 more, growing with the tilt and the view height.
int brick_visible_margin();
// The g_level cell an instance stands on (its top-left cell), or null when
// that cell is outside the grid.
const BrickCell* brick_instance_cell(const BrickInstance& instance);

// Instance numbers that may start a turn, gathered by each update.
extern std::vector<int> g_brick_candidates;

// Advances the instances by one play frame of the given frame factor.
void bricks_update(float factor);
