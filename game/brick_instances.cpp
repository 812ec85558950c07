// Building, freeing and stamping the brick instances.
#include "game/brick_instances.h"

#include "engine/view_2d.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds one record per brick with hits from g_level, indexed by the serial in the cell id, and
// redraws the grid overlay from those records. Both steps take sizes from the brick types, so
// level and types must be loaded first. Stamping goes from each record back to its top-left cell
// for the current id and hits, so a hit changed in the grid needs no update here.
constexpr float TURN_HEIGHT_SCALE = 29.999998f;

} // namespace

void brick_instances_clear()
{
    brick_instance_table_release();
}

void brick_instances_free()
{
    brick_instance_table_release();
}

const BrickCell* brick_instance_cell(const BrickInstance& instance)
{
    if (!grid_inside(instance.column, instance.row))
        return nullptr;
    return &g_level.cells[grid_index(instance.column, instance.row)];
}

int brick_visible_margin()
{
    int m = 8;
    if (!g_view2d.perspective)
        return m;
    const int base = static_cast<int>(g_view2d.tilt / 3.0f);
    const float steps[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
    const int extra[] = {12, 15, 20, 25, 30};
    // The thresholds rise and each one passed overwrites m, so the highest wins: a tilt of 30 and
    // a view height of 2.2 give 10 + 20 = 30 rows.
    for (int i = 0; i < 5; ++i)
        if (g_view_height > steps[i])
            m = base + extra[i];
    return m;
}

void brick_instances_build()
{
    std::memset(g_brick_drawn, 0, sizeof(g_brick_drawn));
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const BrickCell& cell = g_level.cells[grid_index(column, row)];
            if (cell.id == BRICK_CELL_EMPTY || cell.hits <= 0)
                continue;
            const uint32_t serial = brick_id_serial(cell.id);
            // The scan runs row by row, so the first cell met with a serial is the brick's
            // top-left one; its other cells stop here.
            if (serial >= BRICK_INSTANCE_SLOTS || g_brick_drawn[serial])
                continue;
            g_brick_drawn[serial] = 1;
            const BrickFootprint f = brick_footprint(static_cast<int>(brick_id_type(cell.id)));
            // Slots whose serial is not met keep their old record.
            delete g_brick_instances[serial];
            g_brick_instances[serial] = new BrickInstance{column * GRID_CELL_WIDTH,
                                                          row / 30.0f,
                                                          0.0f,
                                                          f.columns < f.rows ? 1 : 0,
                                                          column,
                                                          row,
                                                          BRICK_IDLE};
        }
    }
}

void brick_instances_stamp()
{
    grid_overlay_clear();
    const bool turned_heights = g_bonus_level && g_view2d.perspective;
    for (BrickInstance* instance : g_brick_instances) {
        if (!instance)
            continue;
        const BrickCell* cell = brick_instance_cell(*instance);
        if (!cell || cell->id == BRICK_CELL_EMPTY || cell->hits == 0)
            continue;
        const BrickFootprint f = brick_footprint(static_cast<int>(brick_id_type(cell->id)));
        int py = 2 * instance->row;
        // Height of the turning box's centre at 2 overlay units per row, cut to a whole unit: one
        // row at y 10/30 turned by 30 degrees gives (0.0167 + 0.3333 + 0.0111) x 60 = 21.67, so
        // 21.
        if (turned_heights && instance->state != BRICK_RISING)
            py = static_cast<int>((f.rows / 60.0f + instance->y + instance->angle * f.rows / 30.0f / 90.0f) *
                                  TURN_HEIGHT_SCALE * 2.0f);
        const int px = 3 * instance->column;
        // Hits of -1 to -4 leave no mark, as the overlay was cleared above.
        if (cell->hits > 0)
            grid_overlay_mark(px, py, f.columns, f.rows);
        else if (cell->hits < -4)
            grid_overlay_shade(px, py, f.columns, f.rows, -cell->hits);
    }
}
