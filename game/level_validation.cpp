// Checking a level's bricks and spawn records.
#include "game/level_validation.h"

#include "game/bricks.h"
#include "game/enemies.h"
#include "game/main_description.h"

#include <algorithm>
#include <cmath>

int level_drop_unused_bricks(LevelBlock& level)
{
    int dropped = 0;
    for (BrickCell& cell : level.cells) {
        if (cell.id == BRICK_CELL_EMPTY)
            continue;
        const uint32_t type = brick_id_type(cell.id);
        if (type >= BRICK_TYPE_COUNT || g_brick_types[type].texture_id != BRICK_USE_LOADED) {
            cell.id = BRICK_CELL_EMPTY;
            cell.hits = 0;
            ++dropped;
        }
    }
    return dropped;
}

bool level_spawn_valid(const EnemySpawn& spawn)
{
    return spawn.type >= 0 && spawn.type < g_enemy_type_count && std::isfinite(spawn.x) && std::isfinite(spawn.y) &&
           std::isfinite(spawn.dx) && std::isfinite(spawn.dy);
}

int level_spawns_place(const LevelBlock& level)
{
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
