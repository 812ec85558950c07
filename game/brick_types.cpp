#include "game/brick_types.h"

BrickType g_brick_types[BRICK_TYPE_COUNT] = {};
BrickInstance* g_brick_instances[BRICK_INSTANCE_SLOTS] = {};

namespace {

constexpr float MAX_CELLS = 16384.0f;      // far past any grid
constexpr float TWO_CELL_SIDE = 0.09375f;  // 3/32 of the atlas

// Cells along the long side and across the short side. A short side of 0 (or
// not a number) gives one cell each way, so nothing divides by zero.
BrickFootprint split_rect(float long_side, float short_side)
{
    const int across = short_side > TWO_CELL_SIDE ? 2 : 1;
    if (!(short_side > 0.0f)) return {1, 1};
    const float along = long_side / (short_side / static_cast<float>(across));
    int count = 1;
    if (along >= 1.0f) count = along < MAX_CELLS ? static_cast<int>(along) : static_cast<int>(MAX_CELLS);
    return {count, across};
}

}  // namespace

BrickFootprint brick_footprint_of_rect(float dx, float dy)
{
    if (dx > dy) {
        const BrickFootprint wide = split_rect(dx, dy);
        return {wide.columns, wide.rows};
    }
    const BrickFootprint tall = split_rect(dy, dx);
    return {tall.rows, tall.columns};
}

BrickFootprint brick_footprint(int type)
{
    if (type < 0 || type >= BRICK_TYPE_COUNT) return {1, 1};
    const BrickType& t = g_brick_types[type];
    return brick_footprint_of_rect(t.u_right - t.u_left, t.v_bottom - t.v_top);
}

BrickInstance* brick_instance_of(uint32_t serial)
{
    return serial < BRICK_INSTANCE_SLOTS ? g_brick_instances[serial] : nullptr;
}

void brick_instance_table_release()
{
    for (BrickInstance*& instance : g_brick_instances) {
        delete instance;
        instance = nullptr;
    }
}
