// What the loader checks of a level file before play uses it.
#pragma once

#include <string>

#include "game/level_file.h"

// The cells whose brick type is not in use (none of BRIQUES.TXT's, or past
// the 64 types): they have no picture in 2D and no mesh in 3D.
BrickTypeCells level_unused_bricks(const LevelBlock& level);
// Empties those cells: in 3D they would still stop balls. Returns what was
// emptied.
BrickTypeCells level_drop_unused_bricks(LevelBlock& level);
// "3 cells of brick types 9, 14-20 and 70 that data/scripts/BRIQUES.TXT does
// not define": how a level's cells of unused types are said.
std::string level_unused_bricks_words(const BrickTypeCells& unused);
// A spawn places an enemy only with a loaded enemy type and finite numbers.
bool level_spawn_valid(const EnemySpawn& spawn);
// Places the enemy of every valid spawn record, in index order. Returns the
// number of spawn records left out.
int level_spawns_place(const LevelBlock& level);
