// Brick types, their pictures and box meshes, and the animated brick
// instances of the level being played: the quarter turns bricks make from
// time to time, the rise back after a hit, and on bonus levels the descent of
// turning bricks towards the paddle.
#pragma once

#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "game/brick_types.h"
#include "script/description_file.h"

constexpr int BRICK_USED_SIZE = 128;
constexpr int BRICK_USE_LOADED = 5;
constexpr int BRICK_USE_NONE = -1;
constexpr int BRICK_THEME_TEXTURE_BASE = 300;
constexpr int BRICK_THEME_FRAMES = 5;

extern const char* const BRICK_TYPES_PATH;

// The types in use, in index order, ended by -1 (the editor's palette).
extern int g_brick_used[BRICK_USED_SIZE];
extern Object3D* g_brick_meshes[BRICK_TYPE_COUNT];
extern VertexBufferContainer g_brick_containers[BRICK_TYPE_COUNT];
extern bool g_brick_meshes_built;
// The picture theme of the level (0..3).
extern int g_brick_theme;

// The BRIQUES.TXT schema: box N fills g_brick_types[N] (0..63); its TEXTURE
// line stores nothing.
const SchemaEntry* brick_types_schema();
// Before a read: every type's use word 0.
void brick_types_prepare();
// After a read: types whose DEF was read (use 1) are listed in g_brick_used
// and get use 5; every other type gets -1.
void brick_types_mark_used();

// Reads the types and their theme pictures and, the first time, builds the
// box meshes. The editor passes 1: it always uses the 2D pictures.
void brick_types_load(int for_editor);
void brick_types_load_default();
// A box of 24 vertices and 12 faces, 0.95 of w x h x d, each face showing
// the atlas rectangle (u0, v0)..(u1, v1). The caller deletes it.
Object3D* brick_box_mesh_build(float w, float h, float d, float u0, float v0, float u1, float v1);
// Triangles and texture corners of face f (vertices 4f .. 4f + 3).
void brick_box_face(Object3D& box, int f, float u0, float v0, float u1, float v1);
// Releases the containers and meshes of the types in use.
void brick_meshes_free();
