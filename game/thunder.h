// Thunderbolts: jagged lines between two points made by midpoint
// displacement from a fixed table of random numbers, so that each bolt keeps
// its shape until its table position moves on. Drawn as a thin strip in the
// field plane with a halo at each end.
#pragma once

#include <cstdint>

#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

constexpr int THUNDERBOLT_CAPACITY = 512;
constexpr int THUNDER_TABLE_SIZE = 1024;
constexpr int THUNDER_POINT_COUNT = 34;
constexpr int THUNDER_STRIP_VERTICES = 64;
constexpr int THUNDER_STRIP_FACES = 124;

struct Thunderbolt {
    Vec3 from, to;
    float intensity;          // 1.0 when added; removed below 0
    int32_t random_position;  // where the bolt's shape starts in the table
    int32_t age;              // frames since the position last moved
};

extern Thunderbolt g_thunderbolts[THUNDERBOLT_CAPACITY];
extern int g_thunderbolt_count;
extern int g_thunder_table[THUNDER_TABLE_SIZE];
extern int g_thunder_cursor;
extern Vec3 g_thunder_points[THUNDER_POINT_COUNT];
extern Object3D g_thunder_mesh;

// Fills the table from game_rand() and builds the strip's topology; a second
// call destroys the previous strip first.
void thunder_init();
// The next table entry; the cursor wraps at 1024.
int thunder_random();
// Fills g_thunder_points from index a to b between p0 and p1.
void thunder_subdivide(int a, int b, Vec3 p0, Vec3 p1);
// The strip of one bolt in g_thunder_mesh, every vertex at z 2.5.
void thunder_strip_build(const Vec3& from, const Vec3& to);
// False when 512 bolts exist.
bool thunder_add(float from_x, float from_y, float from_z, float to_x, float to_y, float to_z);
// The last bolt moves into the slot; an index outside the list changes nothing.
void thunder_remove(int index);
// Fades each bolt by 0.1 x factor, removing it below 0, and moves its table
// position on by 16 every 4th frame.
void thunderbolts_update(float factor);
// Draws every bolt additively.
void thunder_draw_all();
// Empties the list and puts the cursor back to 0.
void thunderbolts_clear();
