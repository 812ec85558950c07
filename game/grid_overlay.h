// The grid overlay: a 256 x 256 RGBA picture of the bricks' drop shadows,
// uploaded as texture 7. Cell (c, r) is shadowed by the 3 x 2 pixels from
// (2 + 3c, 2 + 2r). Pixel arguments are the cell's column x 3 and row x 2.
#pragma once

#include <cstdint>

struct BrickCell;

constexpr int GRID_OVERLAY_SIZE = 256;
constexpr int GRID_OVERLAY_TEXTURE = 7;
constexpr uint8_t GRID_SHADOW_ALPHA = 175;

// Changed rectangle in pixels: x0, y0 inclusive, x1, y1 exclusive.
struct GridDirty {
    int x0, y0, x1, y1;
};

extern uint8_t* g_grid_overlay;         // null until allocated
extern uint8_t* g_grid_overlay_upload;  // scratch of the same size for uploads
extern GridDirty g_grid_dirty;

// Allocates both pictures (cleared) when they are missing; frees them.
void grid_overlay_allocate();
void grid_overlay_free();

// Every byte 0, then the shadow alpha on pixel rows 0, 1 and columns 0, 1.
void grid_overlay_clear();
// The pixel writers change nothing unless px >= 0, py >= 0,
// px + 3 x columns + 2 < 256 and py + 2 x rows + 2 < 256.
void grid_overlay_mark(int px, int py, int columns, int rows);
// Alpha = value / g_break_damage x 175 (0 when the damage is 0); returns it.
int grid_overlay_shade(int px, int py, int columns, int rows, int value);
void grid_overlay_erase(int px, int py, int columns, int rows);
// Grows the dirty rectangle by the pixels a mark at (px, py) covers.
void grid_dirty_grow(int px, int py, int columns, int rows);
void grid_dirty_reset();
// A run of the picture's pixel rows, first to last inclusive.
struct GridRowRun {
    int first, last;
};
// The runs of rows among [0, end_row) that hold alpha right of the wall's two
// columns in what texture 7 shows: the renderer uploads what it is handed
// when the frame ends, so until then the texture shows the hand-over before
// the latest; the runs cover both. Top first, at most `limit` of them (the
// last run then reaches end_row - 1); none without the picture.
int grid_overlay_shown_rows(int end_row, GridRowRun* runs, int limit);
// Clears the overlay, marks every non-empty cell of the grid and hands the
// whole picture to texture 7 of g_renderer.
void grid_overlay_from_cells(const BrickCell* grid);
// Hands the dirty rectangle's pixels to texture 7 of g_renderer.
void grid_overlay_flush();
