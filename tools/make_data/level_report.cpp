// make_data --report: one line per level file of a written set, from the
// ".niv" bytes themselves, read as the game's level block.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "game/level_file.h"
#include "tools/make_data/make_data.h"

namespace {

// A file of the wrong size gets a line saying so, and the table goes on with the next one.
std::string report_line(const std::string& name, const std::vector<uint8_t>& b)
{
    char line[256];
    // The exact size is required because the bytes are copied straight over the struct below.
    if (b.size() != sizeof(LevelBlock)) {
        std::snprintf(line, sizeof line, "%-14s not a level file (%zu bytes)\n", name.c_str(), b.size());
        return line;
    }
    LevelBlock level;
    std::memcpy(&level, b.data(), sizeof level);
    int bricks = 0, hit_sum = 0, unbreakable = 0;
    for (const BrickCell& cell : level.cells) {
        if (cell.id == BRICK_CELL_EMPTY) continue;
        if (cell.hits > HITS_UNBREAKABLE) unbreakable++;
        else bricks++, hit_sum += cell.hits;
    }
    // The count comes from the file, so it is capped at the array's capacity to keep the loop
    // below inside level.spawns.
    const uint32_t spawns = std::min<uint32_t>(level.spawn_count, LEVEL_SPAWN_CAPACITY);
    // An ordered map lists the types in ascending order: spawns of types 3, 1, 3 print as "1x1
    // 3x2".
    std::map<int, int> by_type;
    for (uint32_t s = 0; s < spawns; ++s) by_type[level.spawns[s].type]++;
    std::string enemies;
    for (const auto& [type, count] : by_type) enemies += std::to_string(type) + "x" + std::to_string(count) + " ";
    std::snprintf(line, sizeof line, "%-14s %9d %8d %11d %5u  %-5u %s\n", name.c_str(), bricks, hit_sum, unbreakable,
                  spawns, level.boss, enemies.empty() ? "-" : enemies.c_str());
    return line;
}

}  // namespace

// Rows follow sorted_files' order. A missing data/niveaux folder or an unreadable file throws
// DataError, so no partial table is returned.
std::string level_report(const std::filesystem::path& game_folder)
{
    std::string table = "level          breakable hits sum unbreakable enemies boss by type\n";
    for (const std::string& name : sorted_files(game_folder / "data/niveaux"))
        table += report_line(name, read_source(game_folder / "data/niveaux" / name));
    return table;
}
