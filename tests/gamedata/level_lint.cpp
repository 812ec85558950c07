/*
 * Decodes a level file into a LevelBlock and judges it through one owner grid, which records the
 * brick covering each cell. Footprints are laid into the grid first, spawns are then placed
 * against it, and last a flood from the bottom row looks for breakable bricks it cannot reach.
 * Faults collect in that order, and only a wrong size ends the work early. Counts are added to the
 * caller's stats, so each level needs a fresh LevelLintStats.
 */
#include "tests/gamedata/level_lint.h"

#include "game/brick_types.h"
#include "game/level_file.h"
#include "game/main_description.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace {

// The hit value of a brick that never breaks: exempt from the 1 to 4 range, and a wall to the
// flood.
constexpr int UNBREAKABLE = 20000;

// The brick covering a cell, by its running number in scan order, or -1 for a free cell. Where
// footprints overlap, the later brick takes the cell.
struct Owner {
    int brick = -1;
    bool unbreakable = false;
};

std::string at(int column, int row) { return " at " + std::to_string(column) + "," + std::to_string(row); }

} // namespace

std::vector<std::string> level_lint(const std::vector<uint8_t>& file, bool bonus, LevelLintStats& stats)
{
    std::vector<std::string> faults;
    // The copy below takes sizeof raw bytes whatever the vector holds, so a wrong size has to
    // return first; stats stay untouched.
    if (file.size() != LEVEL_FILE_SIZE) return {"size " + std::to_string(file.size())};
    LevelBlock raw;
    std::memcpy(&raw, file.data(), sizeof raw);

    std::vector<Owner> owner(GRID_COLUMNS * GRID_ROWS);
    int bricks = 0;
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            const BrickCell& cell = raw.cells[grid_index(column, row)];
            if (cell.id == BRICK_CELL_EMPTY) continue;
            const int hits = cell.hits;
            const bool unbreakable = hits == UNBREAKABLE;
            if (!unbreakable && (hits < 1 || hits > 4)) faults.push_back("hits " + std::to_string(hits) + at(column, row));
            // The bound also catches 20000, so a bonus level may hold no unbreakable brick.
            if (bonus && hits >= 500) faults.push_back("bonus brick of hits " + std::to_string(hits) + at(column, row));
            const BrickFootprint f = brick_footprint(static_cast<int>(brick_id_type(cell.id)));
            for (int dx = 0; dx < f.columns; ++dx)
                for (int dy = 0; dy < f.rows; ++dy) {
                    if (!grid_inside(column + dx, row + dy)) {
                        faults.push_back("footprint leaves the grid" + at(column, row));
                        continue;
                    }
                    Owner& o = owner[(row + dy) * GRID_COLUMNS + column + dx];
                    if (o.brick >= 0) faults.push_back("footprints overlap" + at(column + dx, row + dy));
                    o = {bricks, unbreakable};
                }
            ++bricks;
            if (unbreakable) {
                // The whole footprint is counted, even cells outside the grid or shared with
                // another brick, so the sum equals the covered cells only when neither fault
                // occurred.
                stats.unbreakable_cells += f.columns * f.rows;
            } else {
                stats.breakable_cells += f.columns * f.rows;
                ++stats.breakable_bricks;
                stats.hit_sum += hits;
            }
        }

    if (raw.spawn_count > static_cast<uint32_t>(LEVEL_SPAWN_CAPACITY)) faults.push_back("more than 32 spawns");
    if (bonus && raw.spawn_count > 0) faults.push_back("bonus level with spawns");
    // The count comes straight from the file, so the loop is also held to the capacity.
    for (uint32_t i = 0; i < raw.spawn_count && i < static_cast<uint32_t>(LEVEL_SPAWN_CAPACITY); ++i) {
        const EnemySpawn& s = raw.spawns[i];
        const std::string name = "spawn " + std::to_string(i);
        // NaN would slip through the range comparisons, hence the finite checks. Skipping the rest
        // keeps a bad position from indexing the owner grid.
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.dx) || !std::isfinite(s.dy) ||
            s.x < 0 || s.x > 1 || s.y < 0 || s.y > 4) {
            faults.push_back(name + " outside the field");
            continue;
        }
        // An x of exactly 1 would give GRID_COLUMNS, one past the last column, so it is clamped.
        // Rows are 1/30 high: y = 2.01 falls in row 60.
        const int column = std::min(static_cast<int>(s.x * GRID_COLUMNS), GRID_COLUMNS - 1);
        const int row = std::min(static_cast<int>(s.y * 30), GRID_ROWS - 1);
        if (row > 100) faults.push_back(name + " below row 100");
        if (owner[row * GRID_COLUMNS + column].brick >= 0) faults.push_back(name + " in a brick");
        if (std::hypot(s.dx, s.dy) <= 1e-3f) faults.push_back(name + " without a direction");
        if (s.type < 0 || s.type >= g_enemy_type_count) faults.push_back(name + " of type " + std::to_string(s.type));
        else ++stats.spawns_by_type[s.type];
    }
    stats.boss = static_cast<int>(raw.boss);
    if (raw.boss > static_cast<uint32_t>(g_boss_count)) faults.push_back("boss " + std::to_string(raw.boss));
    if (bonus && raw.boss != 0) faults.push_back("bonus level with a boss");

    // Flood from the paddle's row through every cell that is not unbreakable.
    std::vector<bool> reached(owner.size(), false);
    std::deque<int> open;
    for (int column = 0; column < GRID_COLUMNS; ++column) {
        const int i = (GRID_ROWS - 1) * GRID_COLUMNS + column;
        if (!owner[i].unbreakable) {
            reached[i] = true;
            open.push_back(i);
        }
    }
    while (!open.empty()) {
        const int i = open.front();
        open.pop_front();
        const int column = i % GRID_COLUMNS, row = i / GRID_COLUMNS;
        const int next[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
        for (const auto& n : next) {
            if (!grid_inside(n[0], n[1])) continue;
            const int j = n[1] * GRID_COLUMNS + n[0];
            // Breakable bricks let the flood through, as they can be cleared on the way; a
            // diagonal gap between unbreakable ones does not.
            if (reached[j] || owner[j].unbreakable) continue;
            reached[j] = true;
            open.push_back(j);
        }
    }
    // One unreached cell condemns the level, so the search stops there instead of adding a line
    // for each cell behind the same wall.
    for (size_t i = 0; i < owner.size(); ++i)
        if (owner[i].brick >= 0 && !owner[i].unbreakable && !reached[i]) {
            faults.push_back("breakable brick walled in" + at(static_cast<int>(i % GRID_COLUMNS), static_cast<int>(i / GRID_COLUMNS)));
            break;
        }
    return faults;
}
