// Checking a level's bricks and spawn records.
#include "game/level_validation.h"

#include "engine/core/file_report.h"
#include "game/bricks.h"
#include "game/enemies.h"
#include "game/main_description.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Tells whether a cell holds a brick whose type cannot be used. An empty cell holds no brick and
// so does not count.
bool cell_unused(const BrickCell& cell)
{
    if (cell.id == BRICK_CELL_EMPTY)
        return false;
    const uint32_t type = brick_id_type(cell.id);
    // The range test has to come first: it keeps a type past the table from being used as an index
    // into g_brick_types.
    return type >= BRICK_TYPE_COUNT || g_brick_types[type].texture_id != BRICK_USE_LOADED;
}

// "9", or "14-20" for a run of types.
std::string type_run(size_t first, size_t last)
{
    std::string run = std::to_string(first);
    if (last > first)
        run.append("-").append(std::to_string(last));
    return run;
}

} // namespace

// Feeds the type of each unused cell to one tally, whose cell count and set of types are what
// level_unused_bricks_words later puts into words.
BrickTypeCells level_unused_bricks(const LevelBlock& level)
{
    BrickTypeCells unused;
    for (const BrickCell& cell : level.cells)
        if (cell_unused(cell))
            unused.add(brick_id_type(cell.id));
    return unused;
}

BrickTypeCells level_drop_unused_bricks(LevelBlock& level)
{
    // Taken before the loop, because an emptied cell no longer counts as unused and the tally
    // would come out as nothing.
    const BrickTypeCells dropped = level_unused_bricks(level);
    for (BrickCell& cell : level.cells) {
        if (cell_unused(cell)) {
            cell.id = BRICK_CELL_EMPTY;
            // The hit value goes with the id, so an empty cell keeps no leftover hits.
            cell.hits = 0;
        }
    }
    return dropped;
}

std::string level_unused_bricks_words(const BrickTypeCells& unused)
{
    // test() checks its bounds: a type past the set throws rather than read
    // what lies beyond it.
    std::vector<std::string> runs;
    for (size_t type = 0; type < unused.types.size(); ++type) {
        if (!unused.types.test(type))
            continue;
        size_t last = type;
        // The bound is tested before test(), which would throw for an index one past the last
        // type.
        while (last + 1 < unused.types.size() && unused.types.test(last + 1))
            ++last;
        runs.push_back(type_run(type, last));
        // The loop's own step then goes on after the run. Types 9, 14 to 20 and 70 give the runs
        // "9", "14-20" and "70".
        type = last;
    }
    const std::string types = report_list_words(runs);
    // Counts types, not runs: "14-20" is a single run but still needs the plural.
    const bool one_type = unused.types.count() == 1;
    return std::to_string(unused.cells) + (unused.cells == 1 ? " cell" : " cells") + " of brick type" +
           (one_type ? " " : "s ") + types + " that " + BRICK_TYPES_PATH + " does not define";
}

bool level_spawn_valid(const EnemySpawn& spawn)
{
    // The type is signed, so both ends are tested. While g_enemy_type_count is 0, no spawn passes.
    return spawn.type >= 0 && spawn.type < g_enemy_type_count && std::isfinite(spawn.x) && std::isfinite(spawn.y) &&
           std::isfinite(spawn.dx) && std::isfinite(spawn.dy);
}

int level_spawns_place(const LevelBlock& level)
{
    // The minimum is taken on unsigned values before the cast, so a count of 4,000,000,000 becomes
    // the capacity and not a negative int.
    const int count = static_cast<int>(std::min<uint32_t>(level.spawn_count, LEVEL_SPAWN_CAPACITY));
    int left_out = 0;
    for (int i = 0; i < count; ++i) {
        if (level_spawn_valid(level.spawns[i]))
            enemy_spawn_from_level(i);
        else
            ++left_out;
    }
    return left_out;
}
