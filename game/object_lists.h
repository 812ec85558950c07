// Add and remove for the packed lists of play (balls, missiles, brick
// flashes), and the band measures over the brick grid that decide when the
// paddle climbs and when a level is cleared. Removal moves the last element
// into the freed slot; an index outside the list changes nothing.
#pragma once

#include <cstdint>

#include "game/level_file.h"

void ball_remove(int index);

// False when 512 missiles exist.
bool missile_add(uint8_t hits_left, float x, float y);
void missile_remove(int index);

// Flashes the brick that covers the cell, recorded at its top-left cell with
// its footprint and time_left = value. False when 1024 flashes exist, or the
// cell holds no brick.
bool brick_break_add(int kind, float value, int column, int row);
void brick_break_remove(int index);

// Cells of breakable bricks (hit value below 5000, breaking ones included) in
// the rows that overlap the band from top_y down by height. The view width is
// not used.
int brick_band_count(const BrickCell* grid, float top_y, float view_width, float height);
// 100 x those cells / all cells of the band's rows; 0 for a band of no row.
float brick_band_percent(const BrickCell* grid, float top_y, float view_width, float height);
