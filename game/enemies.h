// Live enemies placed by a level.
#pragma once

// Empties the queue of killed enemies waiting to come back.
void enemy_queue_clear();
// Turns spawn record i of g_level into a live enemy.
void enemy_spawn_from_level(int i);
