// Preparing a level for play and releasing it: the level file (a live copy
// and an untouched one), background tiles and border, brick types and
// instances, sprite sheets with their drop shadows, the effect, bonus, malus
// and gem pictures and meshes, the level's enemies and its boss.
#pragma once

#include "engine/container.h"
#include "engine/mesh/object3d.h"

// Values that follow from the level number.
struct LevelConstants {
    float ball_speed;
    float ball_speed_max;
    int border;          // border picture index, 0..border count - 1
    int background_set;  // 1..set count - 1: set 0 is never chosen
    int theme;           // brick picture theme
};

// Sets counts below 2 count as 2, border counts below 1 as 1; no index is
// negative whatever the level number.
LevelConstants level_constants(int level);

extern VertexBufferContainer g_gem_mesh;
extern VertexBufferContainer g_bonus_mesh;
extern VertexBufferContainer g_malus_mesh;
extern Object3D* g_gem_object;
extern Object3D* g_bonus_object;
extern Object3D* g_malus_object;

// Loads the level file folder + name and everything play needs. False when
// the level file could not be read whole: the level is then empty (no
// bricks, no enemies, no boss) and a line goes to stderr.
bool level_assets_load(const char* name, const char* folder);
// Releases what the load made; safe twice or without a load.
void level_assets_free();
// One frame of the loading screen: a bar filled to the fraction (0..1).
void loading_bar_draw(float fraction);
// Loads the current background set's tiles into textures 10 + n (64 x 64),
// freeing each name.
void background_tiles_load();
// The editor's preview of level L's background tiles and border.
void editor_background_load(int level);
