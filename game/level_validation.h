// What the loader checks of a level file before play uses it.
#pragma once

#include "game/level_file.h"

// Empties every cell whose brick type is not in use: it would have no mesh
// in 3D and still stop balls. Returns the number of cells emptied.
int level_drop_unused_bricks(LevelBlock& level);
// A spawn places an enemy only with a loaded enemy type and finite numbers.
bool level_spawn_valid(const EnemySpawn& spawn);
// Places the enemy of every valid spawn record, in index order. Returns the
// number of spawn records left out.
int level_spawns_place(const LevelBlock& level);
