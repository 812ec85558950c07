// Background sets: the tile pictures behind the play field. Set s is the file
// "%s%d.txt" of the main description's background prefix and s:
//   FOND { NBRE=n  TEXTURE:N { FICHIER="picture" } }
#pragma once

#include "script/description_file.h"

constexpr int TILE_NAME_LIMIT = 16;
constexpr int TILE_MAP_COLUMNS = 16;
constexpr int TILE_MAP_ROWS = 96;
constexpr int TILE_TEXTURE_BASE = 10;

extern int g_tile_count;
extern char* g_tile_names[TILE_NAME_LIMIT];
// Tile texture ids (10 + tile number), column after column.
extern int g_tile_map[TILE_MAP_COLUMNS * TILE_MAP_ROWS];

const SchemaEntry* background_set_schema();
// Frees every tile name and sets the count to 0.
void background_set_clear();
// Cuts the tile count to 0..16.
void background_set_validate();
// Clears, then reads and validates set s. Without a background prefix, or
// when the file is missing, the set is empty.
void background_set_read(int s);

// Fills the map with random tile ids (one draw per cell and redraw). With 3
// tiles or more, no tile at column >= 2 and row >= 2 equals its left or upper
// neighbour; with fewer there is no neighbour rule, and with none every id is
// 10 and nothing is drawn. Returns the number of draws taken.
long tile_map_fill(int count);
// The editor's form: one draw per cell, no neighbour rule.
void tile_map_fill_plain(int count);
