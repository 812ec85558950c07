// Checks that a level file plays: footprints inside the grid and apart, hit
// values the drawing can show, spawns the game can place, a boss it can load,
// and every breakable brick reachable from the paddle's row. Brick footprints
// come from the brick types read before; enemy and boss counts from the main
// description. Returns one line per fault, empty when the level is sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LevelLintStats {
    int breakable_cells = 0;
    int breakable_bricks = 0;
    int unbreakable_cells = 0;
    long hit_sum = 0;
    int spawns_by_type[32] = {};
    int boss = 0;
};

std::vector<std::string> level_lint(const std::vector<uint8_t>& file, bool bonus, LevelLintStats& stats);
