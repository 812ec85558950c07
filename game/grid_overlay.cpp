/*
 * Keeps the shadow picture in memory and hands changed parts of it to the renderer. The pixel
 * writers alter only the picture; the caller must also grow the dirty rectangle, flush it and then
 * reset it, as no step does the next one's work. Each hand-over also records which pixel rows hold
 * shadow, and the shown-row runs are built from the latest two of these records. Allocation has to
 * come first, since drawing and flushing do nothing without the buffers.
 */
#include "game/grid_overlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/renderer.h"
#include "game/game_state.h"
#include "game/level_file.h"

uint8_t* g_grid_overlay = nullptr;
uint8_t* g_grid_overlay_upload = nullptr;
// Empty is written inside out, with the starts at 256 and the ends at 0. The first mark's bounds
// then win each min and max, and a flush before that finds x0 >= x1 and sends nothing.
GridDirty g_grid_dirty = {GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, 0, 0};

namespace {

constexpr size_t OVERLAY_PIXELS = size_t{GRID_OVERLAY_SIZE} * GRID_OVERLAY_SIZE;
constexpr size_t OVERLAY_BYTES = OVERLAY_PIXELS * 4;
constexpr int MARK_OFFSET = 2;  // marks lie 2 pixels right of and below their cells
constexpr int CELL_PIXEL_WIDTH = 3;
constexpr int CELL_PIXEL_HEIGHT = 2;

// The alpha of the picture as handed to the texture, and its rows holding
// shadow right of the wall in the latest hand-over and in the one before.
uint8_t* s_handed_alpha = nullptr;
bool s_rows_handed[GRID_OVERLAY_SIZE] = {};
bool s_rows_handed_before[GRID_OVERLAY_SIZE] = {};

// Has no bounds check of its own, so callers must pass coordinates inside the picture; the mark
// writers ask mark_fits first.
uint8_t* pixel(int x, int y) { return g_grid_overlay + (static_cast<size_t>(y) * GRID_OVERLAY_SIZE + x) * 4; }

// Whether the mark of a rectangle of cells at (px, py) lies inside the picture.
bool mark_fits(int px, int py, int columns, int rows)
{
    // The products are taken in long long so that huge cell counts cannot overflow and seem to
    // fit. The comparison is strict: px 251 with one column gives 251 + 3 + 2 = 256 and is
    // refused.
    return g_grid_overlay != nullptr && px >= 0 && py >= 0 && columns >= 0 && rows >= 0 &&
           px + CELL_PIXEL_WIDTH * static_cast<long long>(columns) + MARK_OFFSET < GRID_OVERLAY_SIZE &&
           py + CELL_PIXEL_HEIGHT * static_cast<long long>(rows) + MARK_OFFSET < GRID_OVERLAY_SIZE;
}

// Replaces the pixels instead of blending, so where marks overlap the last one written decides the
// alpha.
void fill_mark(int px, int py, int columns, int rows, uint8_t alpha)
{
    if (!mark_fits(px, py, columns, rows)) return;
    for (int y = 0; y < CELL_PIXEL_HEIGHT * rows; y++) {
        for (int x = 0; x < CELL_PIXEL_WIDTH * columns; x++) {
            uint8_t* p = pixel(px + MARK_OFFSET + x, py + MARK_OFFSET + y);
            p[0] = p[1] = p[2] = 0;
            p[3] = alpha;
        }
    }
}

// Hands the rectangle's pixels to texture 7 and notes what it now holds.
void hand_over(int x0, int y0, int x1, int y1)
{
    // Rows are packed without gaps at the start of the scratch buffer, so their spacing there is
    // the rectangle's width and not the picture's.
    const size_t row_bytes = size_t{4} * (x1 - x0);
    for (int y = y0; y < y1; y++)
        std::memcpy(g_grid_overlay_upload + row_bytes * (y - y0), pixel(x0, y), row_bytes);
    g_renderer.update_texture_rect(GRID_OVERLAY_TEXTURE, x0, y0, x1 - x0, y1 - y0, g_grid_overlay_upload);
    // The whole flag set is shifted before the update, because rows outside the rectangle keep
    // their state in both records.
    std::memcpy(s_rows_handed_before, s_rows_handed, sizeof s_rows_handed);
    for (int y = y0; y < y1; y++) {
        uint8_t* handed = s_handed_alpha + static_cast<size_t>(y) * GRID_OVERLAY_SIZE;
        // The rectangle may cover just part of a row, while the flag speaks for the whole row. The
        // copy of handed alpha supplies the rest; reading the live picture instead would count
        // changes not handed over yet.
        for (int x = x0; x < x1; x++) handed[x] = pixel(x, y)[3];
        s_rows_handed[y] = std::any_of(handed + MARK_OFFSET, handed + GRID_OVERLAY_SIZE, [](uint8_t a) { return a != 0; });
    }
}

}  // namespace

void grid_overlay_allocate()
{
    // Each buffer is made only when missing, so a repeated call keeps the existing picture. A
    // failed calloc leaves null, which the drawing functions test for.
    if (g_grid_overlay == nullptr) g_grid_overlay = static_cast<uint8_t*>(std::calloc(OVERLAY_BYTES, 1));
    if (g_grid_overlay_upload == nullptr)
        g_grid_overlay_upload = static_cast<uint8_t*>(std::calloc(OVERLAY_BYTES, 1));
    // grid_overlay_free leaves the row flags alone, so they are cleared here to agree with the
    // zeroed alpha.
    if (s_handed_alpha == nullptr) {
        s_handed_alpha = static_cast<uint8_t*>(std::calloc(OVERLAY_PIXELS, 1));
        std::fill(std::begin(s_rows_handed), std::end(s_rows_handed), false);
        std::fill(std::begin(s_rows_handed_before), std::end(s_rows_handed_before), false);
    }
}

void grid_overlay_free()
{
    std::free(g_grid_overlay);
    std::free(g_grid_overlay_upload);
    std::free(s_handed_alpha);
    // Null pointers switch the guards in the other functions on and let a later allocation start
    // anew.
    g_grid_overlay = nullptr;
    g_grid_overlay_upload = nullptr;
    s_handed_alpha = nullptr;
}

void grid_overlay_clear()
{
    if (g_grid_overlay == nullptr) return;
    std::memset(g_grid_overlay, 0, OVERLAY_BYTES);
    // One index serves both directions because the picture is square. Marks start at pixel 2 or
    // later, so neither drawing nor erasing touches these border strips.
    for (int i = 0; i < GRID_OVERLAY_SIZE; i++) {
        for (int edge = 0; edge < MARK_OFFSET; edge++) {
            pixel(i, edge)[3] = GRID_SHADOW_ALPHA;
            pixel(edge, i)[3] = GRID_SHADOW_ALPHA;
        }
    }
}

void grid_overlay_mark(int px, int py, int columns, int rows) { fill_mark(px, py, columns, rows, GRID_SHADOW_ALPHA); }

// The alpha is cut to a whole number: value 1 at damage 4 gives 43.75, stored as 43. Value 2 at
// damage 1 gives 350 and is held at 255, as a byte would wrap. The result is returned even when
// the mark does not fit and nothing is drawn.
int grid_overlay_shade(int px, int py, int columns, int rows, int value)
{
    int alpha = 0;
    if (g_break_damage != 0) {
        const float shade = static_cast<float>(value) / static_cast<float>(g_break_damage) * GRID_SHADOW_ALPHA;
        alpha = static_cast<int>(std::clamp(shade, 0.0f, 255.0f));
    }
    fill_mark(px, py, columns, rows, static_cast<uint8_t>(alpha));
    return alpha;
}

void grid_overlay_erase(int px, int py, int columns, int rows)
{
    if (!mark_fits(px, py, columns, rows)) return;
    for (int y = 0; y < CELL_PIXEL_HEIGHT * rows; y++)
        std::memset(pixel(px + MARK_OFFSET, py + MARK_OFFSET + y), 0, size_t{4} * CELL_PIXEL_WIDTH * columns);
}

// The rectangle is one bounding box, so two distant marks also take in the pixels between them.
// From empty, px 3, py 2 and one cell give x 5 to 8 and y 4 to 6, ends exclusive.
void grid_dirty_grow(int px, int py, int columns, int rows)
{
    if (!mark_fits(px, py, columns, rows)) return;
    g_grid_dirty.x0 = std::min(g_grid_dirty.x0, px + MARK_OFFSET);
    g_grid_dirty.y0 = std::min(g_grid_dirty.y0, py + MARK_OFFSET);
    g_grid_dirty.x1 = std::max(g_grid_dirty.x1, px + MARK_OFFSET + CELL_PIXEL_WIDTH * columns);
    g_grid_dirty.y1 = std::max(g_grid_dirty.y1, py + MARK_OFFSET + CELL_PIXEL_HEIGHT * rows);
}

// grid_overlay_flush leaves the rectangle as it is; without this call the next flush sends the
// same pixels again.
void grid_dirty_reset() { g_grid_dirty = {GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, 0, 0}; }

void grid_overlay_flush()
{
    const int x0 = std::max(g_grid_dirty.x0, 0), y0 = std::max(g_grid_dirty.y0, 0);
    const int x1 = std::min(g_grid_dirty.x1, GRID_OVERLAY_SIZE), y1 = std::min(g_grid_dirty.y1, GRID_OVERLAY_SIZE);
    if (g_grid_overlay == nullptr || g_grid_overlay_upload == nullptr || s_handed_alpha == nullptr || x0 >= x1 ||
        y0 >= y1)
        return;
    hand_over(x0, y0, x1, y1);
}

int grid_overlay_shown_rows(int end_row, GridRowRun* runs, int limit)
{
    end_row = std::min(end_row, GRID_OVERLAY_SIZE);
    if (g_grid_overlay == nullptr || runs == nullptr || limit <= 0) return 0;
    int count = 0;
    for (int y = 0; y < end_row; y++) {
        if (!s_rows_handed[y] && !s_rows_handed_before[y]) continue;
        if (count > 0 && runs[count - 1].last == y - 1) {
            runs[count - 1].last = y;
        } else if (count == limit) {
            // With no room for another run, the last one is stretched over the remaining rows, so
            // shaded rows are covered at the price of some empty ones. Shaded rows 4, 5, 9 and 20
            // with limit 2 and end_row 40 give 4..5 and 9..39.
            runs[count - 1].last = end_row - 1;
            break;
        } else {
            runs[count++] = {y, y};
        }
    }
    return count;
}

// Goes past the dirty rectangle and leaves it unchanged: clearing touches the whole picture, so
// the whole picture is sent.
void grid_overlay_from_cells(const BrickCell* grid)
{
    if (g_grid_overlay == nullptr || g_grid_overlay_upload == nullptr || s_handed_alpha == nullptr || grid == nullptr)
        return;
    grid_overlay_clear();
    for (int c = 0; c < GRID_COLUMNS; c++)
        for (int row = 0; row < GRID_ROWS; row++)
            if (grid[grid_index(c, row)].id != BRICK_CELL_EMPTY) grid_overlay_mark(3 * c, 2 * row, 1, 1);
    hand_over(0, 0, GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE);
}
