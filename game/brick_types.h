// Brick types and brick instances: the small module that both the brick grid
// and the brick animation stand on (it includes neither of them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/view_2d.h"

constexpr int BRICK_TYPE_COUNT = 64;
constexpr int BRICK_INSTANCE_SLOTS = 16384;  // one per serial; slot 0 stays empty

// A brick type is a sprite of the brick atlas: tint, atlas rectangle in texture
// units, and a use word (1 when its rectangle was read; after loading 5 for a
// type in use and -1 for any other; the flat drawing puts its texture id there).
using BrickType = SpriteQuad;

static_assert(sizeof(BrickType) == 36);
static_assert(offsetof(BrickType, r) == 0);
static_assert(offsetof(BrickType, u_left) == 16);
static_assert(offsetof(BrickType, texture_id) == 32);

extern BrickType g_brick_types[BRICK_TYPE_COUNT];

// A brick's size in cells.
struct BrickFootprint {
    int columns;
    int rows;
};

// The size in cells that a type's atlas rectangle gives: a wide rectangle
// (dx > dy) has 2 rows above 3/32 of height, else 1, and dx / (dy / rows)
// columns; a tall or square one the same with the axes swapped. Never below
// 1 x 1 (a short side of 1/32 or less counts as one cell). Types outside
// 0..63 are 1 x 1.
BrickFootprint brick_footprint(int type);
BrickFootprint brick_footprint_of_rect(float dx, float dy);

// The animation record of one breakable brick of the level in play.
struct BrickInstance {
    float x;       // column x 0.025
    float y;       // row / 30; changes while the brick descends
    float angle;   // turn angle in degrees
    int32_t tall;  // 1 when the brick has fewer columns than rows
    int32_t column;
    int32_t row;      // changes while the brick descends
    uint8_t state;    // BRICK_IDLE, BRICK_TURNING or BRICK_RISING
};

constexpr uint8_t BRICK_IDLE = 0;
constexpr uint8_t BRICK_TURNING = 1;
constexpr uint8_t BRICK_RISING = 255;  // rising back after a hit

// Heap records indexed by brick serial.
extern BrickInstance* g_brick_instances[BRICK_INSTANCE_SLOTS];

// The instance of a serial, or null (also for serials outside the table).
BrickInstance* brick_instance_of(uint32_t serial);

// Deletes every instance and empties the table.
void brick_instance_table_release();
