// The tables of the enemy types.
#include "game/enemy_types.h"

#include "engine/container.h"
#include "game/main_description.h"

// Holds the per-type tables, all indexed by the type number, and two small rules for reading them.
// A type's entries belong together and are replaced together when it is loaded.
ScriptProgram g_enemy_programs[ENEMY_TYPE_CAPACITY];
VertexBufferContainer g_enemy_containers[ENEMY_TYPE_CAPACITY];
Object3D* g_enemy_models[ENEMY_TYPE_CAPACITY][ENEMY_MODEL_FRAMES] = {};
int g_enemy_model_frames[ENEMY_TYPE_CAPACITY] = {};
int g_enemy_anim_frames[ENEMY_TYPE_CAPACITY] = {};
int g_enemy_life[ENEMY_TYPE_CAPACITY] = {};
int g_enemy_fire_chance[ENEMY_TYPE_CAPACITY] = {};
bool g_enemy_bound[ENEMY_TYPE_CAPACITY] = {};
bool g_enemy_faulted[ENEMY_TYPE_CAPACITY] = {};
std::string g_enemy_files[ENEMY_TYPE_CAPACITY];

bool enemy_type_usable(int t)
{
    // The range tests come first because they guard the index into g_enemy_bound.
    return t >= 0 && t < ENEMY_TYPE_CAPACITY && t < g_enemy_type_count && g_enemy_bound[t];
}

float enemy_flip_threshold(int flip)
{
    if (flip == 1)
        return 0.75f;
    if (flip == 2)
        return 0.25f;
    return 0.5f;
}
