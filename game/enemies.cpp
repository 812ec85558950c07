// Live enemies placed by a level.
#include "game/enemies.h"

// TEMPORARY: no enemy types are loaded yet, so there is no queue to empty.
void enemy_queue_clear() {}

// TEMPORARY: no enemy types are loaded yet, so a spawn record makes no enemy.
void enemy_spawn_from_level(int) {}
