// Reading background sets and filling the tile map.
#include "game/background_set.h"

#include "game/game_rand.h"
#include "game/main_description.h"

#include <algorithm>
#include <cstdlib>
#include <string>

int g_tile_count = 0;
char* g_tile_names[TILE_NAME_LIMIT] = {};
int g_tile_map[TILE_MAP_COLUMNS * TILE_MAP_ROWS] = {};

namespace {

// The entries point at the globals, so a read stores the count and the names straight into them.
const SchemaEntry FOND_SCHEMA[] = {
    {SchemaKind::Block, "FOND", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::Int, "NBRE", nullptr, &g_tile_count, nullptr, nullptr, 0},
    {SchemaKind::SubBlock, "TEXTURE", nullptr, nullptr, nullptr, nullptr, TILE_NAME_LIMIT},
    {SchemaKind::String, "FICHIER", g_tile_names, nullptr, nullptr, nullptr, 0},
    {SchemaKind::SubBlockEnd, "TEXTURE", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::BlockEnd, "FOND", nullptr, nullptr, nullptr, nullptr, 0},
    {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

// Cells lie column after column: column 2, row 5 is element 2 * 96 + 5 = 197.
int& tile_at(int column, int row)
{
    return g_tile_map[column * TILE_MAP_ROWS + row];
}

int random_tile(int count)
{
    return game_rand_mod(count) + TILE_TEXTURE_BASE;
}

} // namespace

const SchemaEntry* background_set_schema()
{
    return FOND_SCHEMA;
}

void background_set_clear()
{
    for (char*& name : g_tile_names) {
        std::free(name);
        // The null lets the set be cleared again without freeing a name twice.
        name = nullptr;
    }
    g_tile_count = 0;
}

void background_set_validate()
{
    // The count comes from the file and may be anything: 40 becomes 16 and -3 becomes 0.
    g_tile_count = std::clamp(g_tile_count, 0, TILE_NAME_LIMIT);
}

void background_set_read(int s)
{
    // Clearing comes before the prefix test, so a call without a prefix still drops the previous
    // set.
    background_set_clear();
    if (!g_background_prefix)
        return;
    const std::string path = std::string(g_background_prefix) + std::to_string(s) + ".txt";
    script_file_read(FOND_SCHEMA, path.c_str());
    background_set_validate();
}

long tile_map_fill(int count)
{
    if (count <= 0) {
        std::fill(std::begin(g_tile_map), std::end(g_tile_map), TILE_TEXTURE_BASE);
        return 0;
    }
    long draws = 0;
    for (int c = 0; c < TILE_MAP_COLUMNS; ++c) {
        for (int j = 0; j < TILE_MAP_ROWS; ++j) {
            int id = random_tile(count);
            ++draws;
            // The left and upper neighbours rule out at most two ids, so from 3 tiles on one is
            // always free and the redraw can end; with 2 tiles, differing neighbours would block
            // both. Columns are filled in order, so both neighbours are already set.
            if (count >= 3 && c >= 2 && j >= 2) {
                while (id == tile_at(c - 1, j) || id == tile_at(c, j - 1)) {
                    id = random_tile(count);
                    ++draws;
                }
            }
            tile_at(c, j) = id;
        }
    }
    return draws;
}

void tile_map_fill_plain(int count)
{
    // Returning here also keeps a count of 0 away from game_rand_mod.
    if (count <= 0) {
        std::fill(std::begin(g_tile_map), std::end(g_tile_map), TILE_TEXTURE_BASE);
        return;
    }
    for (int& id : g_tile_map)
        id = random_tile(count);
}
