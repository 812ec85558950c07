// Enemy types: each has a compiled script and either an animated 3D model or
// two sprite planes. Loaded once at start-up, freed at shutdown.
#pragma once

#include <string>

#include "script/script_program.h"

struct Object3D;
struct VertexBufferContainer;

constexpr int ENEMY_TYPE_CAPACITY = 32;
constexpr int ENEMY_MODEL_FRAMES = 16;
constexpr int ENEMY_TEXTURE_BASE = 110;         // texture 110 + t: the type's picture
constexpr int ENEMY_SECOND_TEXTURE_BASE = 1100;  // 1100 + t: a sprite type's second picture

extern ScriptProgram g_enemy_programs[ENEMY_TYPE_CAPACITY];
extern VertexBufferContainer g_enemy_containers[ENEMY_TYPE_CAPACITY];
extern Object3D* g_enemy_models[ENEMY_TYPE_CAPACITY][ENEMY_MODEL_FRAMES];
extern int g_enemy_model_frames[ENEMY_TYPE_CAPACITY];  // -1: a sprite type
extern int g_enemy_anim_frames[ENEMY_TYPE_CAPACITY];
extern int g_enemy_life[ENEMY_TYPE_CAPACITY];
extern int g_enemy_fire_chance[ENEMY_TYPE_CAPACITY];  // per mille per frame
extern bool g_enemy_bound[ENEMY_TYPE_CAPACITY];       // script read with a LOOP
extern bool g_enemy_faulted[ENEMY_TYPE_CAPACITY];     // script cut at its full budget
extern std::string g_enemy_files[ENEMY_TYPE_CAPACITY];  // the file each type was read from

// A type whose script is bound: its enemies may be created.
bool enemy_type_usable(int t);

// Phase above which a sprite type shows its second picture.
float enemy_flip_threshold(int flip);
