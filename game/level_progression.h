// Which level file a game's level counter names: four counters of five name
// ordinary levels ("niveau<n>.niv", else "level<n>.niv"), every fifth from 5
// on names a bonus level ("bonus<b>.niv").
#pragma once

#include <array>
#include <string>

#include "game/main_description.h"  // g_bonus_file_count, from the main description

// The level folder of the game being played, ending with "/".
extern std::string g_level_dir;

// The level folder a game plays from: "data/<folder>/", the folder being the
// first one the main description names (DOSSIER1).
std::string level_dir_of(const char* folder);

// n >= 0: ordinary level file n; a negative r: bonus file -1 - r.
int level_counter_to_file(int counter);

// The names ordinary level file n goes by, in the order they are looked for:
// "niveau<n>.niv", then "level<n>.niv".
std::array<std::string, 2> level_file_names(int n);

// 1 when g_level_dir holds "niveau<n>.niv" or, failing that, "level<n>.niv";
// the name tried last (without the folder) is left in `name`.
int level_file_find(int n, std::string& name);

// 1 when g_level_dir holds "bonus<b>.niv"; the name goes to `name`.
int level_file_find_bonus(int b, std::string& name);
