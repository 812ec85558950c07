// Debris bursts and brick removal in play.
#include "game/debris.h"

#include "game/brick_grid.h"
#include "game/brick_types.h"
#include "game/game_rand.h"
#include "game/grid_overlay.h"
#include "game/particles.h"

namespace {

constexpr float DEBRIS_SIZE_SCALE = 0.0125f * 1.5f;
constexpr float DEBRIS_SPEED = 0.00066666666f;

} // namespace

void debris_burst(int count, float x, float y, int size_mod, float jitter)
{
    for (int i = 0; i < count; ++i) {
        const int size = game_rand() % size_mod;
        const int dx = game_rand() % 20;
        const int dy = game_rand() % 20;
        const int vx = game_rand() % 16;
        const int vy = game_rand() % 16;
        particle_add_kind2(static_cast<float>(size + 50) * DEBRIS_SIZE_SCALE,
                           x + static_cast<float>(dx - 10) * jitter, y + static_cast<float>(dy - 10) * jitter,
                           static_cast<float>(vx - 8) * DEBRIS_SPEED, static_cast<float>(vy - 8) * DEBRIS_SPEED);
    }
}

void play_brick_remove(int column, int row)
{
    if (!grid_inside(column, row))
        return;
    const uint32_t id = g_level.cells[grid_index(column, row)].id;
    if (id == BRICK_CELL_EMPTY)
        return;
    int left = column, top = row, columns = 0, rows = 0;
    grid_brick_extent(g_level.cells, left, top, columns, rows);
    grid_clear_brick(g_level.cells, column, row);
    const uint32_t serial = brick_id_serial(id);
    if (serial < BRICK_INSTANCE_SLOTS) {
        delete g_brick_instances[serial];
        g_brick_instances[serial] = nullptr;
    }
    if (columns > 0 && rows > 0) {
        grid_overlay_erase(left * 3, top * 2, columns, rows);
        grid_dirty_grow(left * 3, top * 2, columns, rows);
    }
}
