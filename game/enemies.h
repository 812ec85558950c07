// Enemy types, and the live enemies placed by a level.
#pragma once

#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "game/main_description.h"

// Empties the queue of killed enemies waiting to come back.
void enemy_queue_clear();
// Turns spawn record i of g_level into a live enemy.
void enemy_spawn_from_level(int i);

constexpr int ENEMY_MODEL_LIMIT = 16;

// Per enemy type (g_enemy_type_count of them): its container (filled from
// model 0), its model frames (a 3D type's frames, or a sprite type's two
// planes) and their number (-1 for a sprite type).
extern VertexBufferContainer g_enemy_containers[ENEMY_TYPE_LIMIT];
extern Object3D* g_enemy_models[ENEMY_TYPE_LIMIT][ENEMY_MODEL_LIMIT];
extern int g_enemy_model_frames[ENEMY_TYPE_LIMIT];
