/*
 * Tests the lists of balls, missiles and brick breaks, which are global arrays, each with its own
 * count. Removal is tried on all three through one table of functions, which holds them to one
 * rule: the last element fills the gap, and a bad index changes nothing. The other tests stamp
 * bricks into the level grid, because a brick break is recorded from the brick found in a cell,
 * and the band functions count cells of that same grid.
 */
#include "game/object_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/brick_grid.h"
#include "tests/game/game_test_support.h"

namespace {

class ObjectListsTest : public GameTest {};

// One list seen through its own operations: fill with tagged elements, remove,
// read the tags back.
struct ListAccess {
    const char* name;
    std::function<void(const std::vector<int>&)> fill;
    std::function<void(int)> remove;
    std::function<std::vector<int>()> tags;
};

std::vector<ListAccess> lists()
{
    return {
        {"balls",
         [](const std::vector<int>& tags) {
             g_ball_count = static_cast<int>(tags.size());
             for (size_t i = 0; i < tags.size(); i++) g_balls[i].kind = tags[i];
         },
         ball_remove,
         [] {
             std::vector<int> out;
             for (int i = 0; i < g_ball_count; i++) out.push_back(g_balls[i].kind);
             return out;
         }},
        {"missiles",
         [](const std::vector<int>& tags) {
             g_missile_count = 0;
             // The tag travels as the first argument of missile_add and comes back as hits_left;
             // the cast keeps it whole only for tags of 0 to 255.
             for (int tag : tags) missile_add(static_cast<uint8_t>(tag), 0.0f, 0.0f);
         },
         missile_remove,
         [] {
             std::vector<int> out;
             for (int i = 0; i < g_missile_count; i++) out.push_back(g_missiles[i].hits_left);
             return out;
         }},
        {"brick breaks",
         [](const std::vector<int>& tags) {
             g_brick_break_count = static_cast<int>(tags.size());
             for (size_t i = 0; i < tags.size(); i++) g_brick_breaks[i].kind = tags[i];
         },
         brick_break_remove,
         [] {
             std::vector<int> out;
             for (int i = 0; i < g_brick_break_count; i++) out.push_back(g_brick_breaks[i].kind);
             return out;
         }},
    };
}

TEST_F(ObjectListsTest, RemovalMovesTheLastIntoTheSlotAndIgnoresBadIndexes)
{
    struct Case {
        std::vector<int> before;
        int index;
        std::vector<int> after;
    };
    // Removing slot 0 of {1, 2, 3} moves 3 into it, giving {3, 2}, so order is not kept, and a
    // loop that removes while it counts up must look at the same slot again.
    const Case cases[] = {
        {{1}, 0, {}},
        {{1, 2, 3}, 0, {3, 2}},
        {{1, 2, 3}, 2, {1, 2}},
        {{1, 2, 3}, 3, {1, 2, 3}},
        {{1, 2, 3}, -1, {1, 2, 3}},
        {{}, 0, {}},
    };
    for (const ListAccess& list : lists()) {
        for (const Case& c : cases) {
            list.fill(c.before);
            list.remove(c.index);
            EXPECT_EQ(list.tags(), c.after) << list.name << " index " << c.index;
        }
    }
}

TEST_F(ObjectListsTest, FullListsRefuseMore)
{
    for (int i = 0; i < 512; i++) ASSERT_TRUE(missile_add(1, 0.5f, 0.5f));
    EXPECT_FALSE(missile_add(1, 0.5f, 0.5f));
    EXPECT_EQ(g_missile_count, 512);

    set_type_footprint(1, 1, 1);
    // A break needs a brick in its cell. The brick stays in the grid when it is recorded, so this
    // one can fill all 1024 slots.
    grid_stamp_brick(g_level.cells, 3, 3, (1u << 24) | 1, 2);
    for (int i = 0; i < 1024; i++) ASSERT_TRUE(brick_break_add(1, 50.0f, 3, 3));
    EXPECT_FALSE(brick_break_add(1, 50.0f, 3, 3));
    EXPECT_EQ(g_brick_break_count, 1024);
}

TEST_F(ObjectListsTest, BrickBreakRecordsTheWholeBrickFromAnyCell)
{
    set_type_footprint(3, 3, 1);
    set_type_footprint(2, 2, 2);
    grid_stamp_brick(g_level.cells, 7, 12, (3u << 24) | 1, 2);
    grid_stamp_brick(g_level.cells, 0, 0, (2u << 24) | 2, 2);

    // The brick covers columns 7 to 9; asked for at column 9, it must still be recorded from its
    // left edge, x = 7 * 0.025 = 0.175.
    ASSERT_TRUE(brick_break_add(1, 33.0f, 9, 12));
    const BrickBreak& wide = g_brick_breaks[0];
    EXPECT_FLOAT_EQ(wide.x, 7 * 0.025f);
    EXPECT_FLOAT_EQ(wide.y, 12 * 0.033333335f);
    EXPECT_EQ(wide.width_cells, 3);
    EXPECT_EQ(wide.height_cells, 1);
    EXPECT_FLOAT_EQ(wide.time_left, 33.0f);
    EXPECT_EQ(wide.kind, 1);

    ASSERT_TRUE(brick_break_add(1, 50.0f, 1, 1));  // lower-right of the corner brick
    const BrickBreak& square = g_brick_breaks[1];
    EXPECT_FLOAT_EQ(square.x, 0.0f);
    EXPECT_FLOAT_EQ(square.y, 0.0f);
    EXPECT_EQ(square.width_cells, 2);
    EXPECT_EQ(square.height_cells, 2);

    EXPECT_FALSE(brick_break_add(1, 50.0f, 20, 20));  // empty
    // A cell that is not empty can still be refused: the top byte of this id is 255, a type with
    // no footprint set here.
    g_level.cells[grid_index(20, 20)].id = 0xFF000005u;
    EXPECT_FALSE(brick_break_add(1, 50.0f, 20, 20));  // type 255
    EXPECT_FALSE(brick_break_add(1, 50.0f, -1, 20));
    EXPECT_EQ(g_brick_break_count, 2);
}

TEST_F(ObjectListsTest, BandsCountBreakableCellsOfTheRowsTheyTouch)
{
    set_type_footprint(1, 1, 1);
    BrickCell* grid = g_level.cells;
    // Hit values up to 4999 count, negative ones included, and 5000 does not, so only the cells
    // with 1, -8 and 4999 are counted in the band.
    grid_stamp_brick(grid, 0, 30, (1u << 24) | 1, 1);
    grid_stamp_brick(grid, 1, 33, (1u << 24) | 2, -8);     // breaking: counts
    grid_stamp_brick(grid, 2, 31, (1u << 24) | 3, 4999);   // counts
    grid_stamp_brick(grid, 3, 31, (1u << 24) | 4, 5000);   // does not
    grid_stamp_brick(grid, 4, 32, (1u << 24) | 5, 20000);  // does not
    grid_stamp_brick(grid, 5, 29, (1u << 24) | 6, 1);      // outside the band
    grid_stamp_brick(grid, 6, 34, (1u << 24) | 7, 1);      // outside the band
    // Rows are 1/30 high: 1.01 * 30 = 30.3 and 1.11 * 30 = 33.3, so the band touches rows 30 to
    // 33. At 40 cells a row that makes the 160 below.
    EXPECT_EQ(brick_band_count(grid, 1.01f, 640.0f, 0.1f), 3);
    EXPECT_FLOAT_EQ(brick_band_percent(grid, 1.01f, 640.0f, 0.1f), 100.0f * 3 / 160);
    // 4.5 * 30 = 135 lies past the last row, 119.
    EXPECT_EQ(brick_band_count(grid, 4.5f, 640.0f, 0.5f), 0);
    EXPECT_FLOAT_EQ(brick_band_percent(grid, 4.5f, 640.0f, 0.5f), 0.0f);
    // A band of no height gives 0 percent, not a division by zero.
    EXPECT_FLOAT_EQ(brick_band_percent(grid, 1.0f, 640.0f, 0.0f), 0.0f);
}

}  // namespace
