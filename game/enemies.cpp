// Live enemies placed by a level.
#include "game/enemies.h"

// TEMPORARY: no enemy types are loaded yet, so there is no queue to empty.
void enemy_queue_clear() {}

// TEMPORARY: no enemy types are loaded yet, so a spawn record makes no enemy.
void enemy_spawn_from_level(int) {}

// TEMPORARY: no enemy type loader fills these yet: every type is empty.
VertexBufferContainer g_enemy_containers[ENEMY_TYPE_LIMIT];
Object3D* g_enemy_models[ENEMY_TYPE_LIMIT][ENEMY_MODEL_LIMIT] = {};
int g_enemy_model_frames[ENEMY_TYPE_LIMIT] = {};
