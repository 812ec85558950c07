/*
 * Keeps the balls, missiles and brick flashes of play in fixed arrays with a count, and measures
 * how many breakable cells a band of the grid holds. Adding checks the capacity and appends at the
 * end; removal fills the gap with the last element, so the order of a list is not kept. Code that
 * removes while walking a list must therefore look at the same index again. The band measures
 * share one rule for which rows a band touches, which keeps the count and the percentage in step.
 */
#include "game/object_lists.h"

#include "game/brick_types.h"
#include "game/game_state.h"

namespace {

// Moves the last element into the slot and shortens the list.
template <typename T>
void remove_packed(T* list, int& count, int index)
{
    if (index < 0 || index >= count) return;
    count--;
    // For the last element this copies it onto itself, which changes nothing; the shorter count
    // alone removes it.
    list[index] = list[count];
}

struct BandRows {
    int first, count;
};

// Finds the rows that overlap the band, as a first row and a count; the rows are consecutive, so
// two numbers are enough. A band outside the grid gives a count of 0.
BandRows band_rows(float top_y, float height)
{
    BandRows band{0, 0};
    for (int r = 0; r < GRID_ROWS; r++) {
        // Both comparisons are strict, so a row that only touches an edge stays out. A band from
        // 2.5 to 4 cell heights covers rows 2 and 3, not 4.
        const bool inside = static_cast<float>(r + 1) * GRID_CELL_HEIGHT > top_y &&
                            top_y + height > static_cast<float>(r) * GRID_CELL_HEIGHT;
        if (!inside) continue;
        if (band.count == 0) band.first = r;
        band.count++;
    }
    return band;
}

}  // namespace

void ball_remove(int index) { remove_packed(g_balls, g_ball_count, index); }

bool missile_add(uint8_t hits_left, float x, float y)
{
    // The lower bound matters as well: a negative count would write in front of the array.
    if (g_missile_count < 0 || g_missile_count >= MISSILE_CAPACITY) return false;
    g_missiles[g_missile_count++] = Missile{x, y, hits_left};
    return true;
}

void missile_remove(int index) { remove_packed(g_missiles, g_missile_count, index); }

bool brick_break_add(int kind, float value, int column, int row)
{
    if (g_brick_break_count < 0 || g_brick_break_count >= BRICK_BREAK_CAPACITY) return false;
    if (!grid_inside(column, row)) return false;
    const uint32_t id = g_level.cells[grid_index(column, row)].id;
    const int type = static_cast<int>(brick_id_type(id));
    // Refused before brick_footprint is asked, so it only sees types inside the table.
    if (id == BRICK_CELL_EMPTY || type >= BRICK_TYPE_COUNT) return false;
    for (;;) {
        // Walks left while the id matches, otherwise up. From the bottom-right cell (5, 7) of a 2
        // by 2 brick it goes to (4, 7) and then (4, 6). This relies on the cells of one brick
        // sharing an id that no touching brick has. Each step lowers column or row, so the loop
        // ends.
        if (column > 0 && g_level.cells[grid_index(column - 1, row)].id == id)
            column--;
        else if (row > 0 && g_level.cells[grid_index(column, row - 1)].id == id)
            row--;
        else
            break;
    }
    const BrickFootprint size = brick_footprint(type);
    g_brick_breaks[g_brick_break_count++] = BrickBreak{static_cast<float>(column) * GRID_CELL_WIDTH,
                                                       static_cast<float>(row) * GRID_CELL_HEIGHT,
                                                       size.columns,
                                                       size.rows,
                                                       value,
                                                       kind};
    return true;
}

void brick_break_remove(int index) { remove_packed(g_brick_breaks, g_brick_break_count, index); }

// Counts cells, not bricks, so a brick two cells wide adds 2 for each of its rows in the band.
int brick_band_count(const BrickCell* grid, float top_y, float /*view_width*/, float height)
{
    const BandRows band = band_rows(top_y, height);
    int count = 0;
    for (int r = band.first; r < band.first + band.count; r++) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            const BrickCell& cell = grid[grid_index(c, r)];
            // There is no lower bound on hits, which is why bricks already breaking still count.
            if (cell.id != BRICK_CELL_EMPTY && cell.hits < HITS_UNBREAKABLE) count++;
        }
    }
    return count;
}

float brick_band_percent(const BrickCell* grid, float top_y, float view_width, float height)
{
    const BandRows band = band_rows(top_y, height);
    // Without this, a band that touches no row would divide by zero.
    if (band.count == 0) return 0.0f;
    const int count = brick_band_count(grid, top_y, view_width, height);
    // Empty and unbreakable cells stay in the divisor, so 100 is reached only when every cell of
    // the rows is breakable.
    return 100.0f * static_cast<float>(count) / static_cast<float>(GRID_COLUMNS * band.count);
}
