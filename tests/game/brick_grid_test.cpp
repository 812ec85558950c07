/*
 * Places, damages and removes bricks in a grid of 40 columns by 120 rows, and checks the cells
 * together with the shadow picture that follows them. Each cell of a brick holds the same id, with
 * the type above bit 24 and a serial below, and the same hits, so an operation on any cell must
 * reach the whole footprint. Changes are drawn into a 256 by 256 picture, where a cell covers 3 by
 * 2 pixels from offset (2, 2), and noted in a dirty rectangle. A flush copies that rectangle to
 * the upload buffer, and the search for shown rows looks at what was handed over, not at the
 * picture being drawn.
 */
#include "game/brick_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/view_2d.h"
#include "game/grid_overlay.h"
#include "tests/game/game_test_support.h"

namespace {

class BrickGridTest : public GameTest {
protected:
    // This points into g_level itself, so what the calls change through grid is what
    // cell_at(g_level, ...) reads back.
    BrickCell* grid = g_level.cells;

    void SetUp() override
    {
        GameTest::SetUp();
        // The arguments are the type, its columns and its rows: type 2 is a block of 2 by 2, type
        // 4 a strip 12 wide.
        set_type_footprint(1, 1, 1);
        set_type_footprint(2, 2, 2);
        set_type_footprint(3, 3, 1);
        set_type_footprint(4, 12, 1);
        // The picture must exist before it is cleared, and before any brick is placed, since
        // placing marks it.
        grid_overlay_allocate();
        grid_overlay_clear();
    }
    void TearDown() override
    {
        grid_overlay_free();
        GameTest::TearDown();
    }

    // The result is the next serial after the call, so a refused placement is recognised by an
    // unchanged number.
    uint32_t place(int column, int row, int type, int hits) { return grid_place_brick(grid, column, row, type, hits); }
    const uint8_t* pixel(int x, int y) const { return g_grid_overlay + (y * 256 + x) * 4; }
};

TEST_F(BrickGridTest, EmptyGridStartsSerialsAtOne)
{
    grid_next_serial(grid);
    EXPECT_EQ(g_next_serial, 1u);
    // The values given are arbitrary and must be replaced. For an empty cell the corner comes out
    // as 40, 120, just past the grid, with sizes of 0 or less, so a loop over that extent does
    // nothing.
    int column = 3, row = 4, columns = 9, rows = 9;
    grid_brick_extent(grid, column, row, columns, rows);
    EXPECT_EQ(column, 40);
    EXPECT_EQ(row, 120);
    EXPECT_LE(columns, 0);
    EXPECT_LE(rows, 0);
}

TEST_F(BrickGridTest, RemovingSerialThreeRenumbersTheRest)
{
    // Five blocks of 2 by 2 stand side by side at columns 0, 2, 4, 6 and 8 with serials 1 to 5, so
    // serial 3 covers columns 4 and 5 of rows 10 and 11.
    for (int i = 0; i < 5; i++) place(2 * i, 10, 2, 1);
    EXPECT_EQ(g_next_serial, 6u);
    grid_remove_brick(grid, 5, 11);  // lower-right cell of serial 3
    EXPECT_EQ(cell_at(g_level, 4, 10).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level, 5, 11).id, BRICK_CELL_EMPTY);
    // Serials stay without gaps: the bricks after the removed one move down from 4 and 5 to 3 and
    // 4, and the next free serial from 6 to 5.
    EXPECT_EQ(cell_at(g_level, 6, 10).id, (2u << 24) | 3);
    EXPECT_EQ(cell_at(g_level, 9, 11).id, (2u << 24) | 4);
    EXPECT_EQ(g_next_serial, 5u);
    // Its shadow marks are erased and the dirty rectangle covers them.
    EXPECT_EQ(pixel(4 * 3 + 2, 10 * 2 + 2)[3], 0);
    EXPECT_EQ(pixel(6 * 3 + 2, 10 * 2 + 2)[3], 175);
    // The rectangle starts at (4 x 3 + 2, 10 x 2 + 2) = (14, 22) and is 6 by 4 pixels, two cells
    // each way. The ends 20 and 26 are exclusive, so it stops right before the next brick's mark
    // at x = 20.
    EXPECT_EQ(g_grid_dirty.x0, 14);
    EXPECT_EQ(g_grid_dirty.y0, 22);
    EXPECT_EQ(g_grid_dirty.x1, 20);
    EXPECT_EQ(g_grid_dirty.y1, 26);
}

TEST_F(BrickGridTest, DamageTakesHitsAndStopsAtTheFloor)
{
    struct Case {
        int hits, damage, expected;
    };
    // Positive hits go down to -32 at the lowest: 3 - 1000 gives -32. A brick already below zero
    // takes no more damage, so -5 stays, but a value under the floor is lifted to it, as -40
    // shows.
    const Case cases[] = {{-40, -1, -32}, {3, 5, -2}, {3, 1000, -32}, {-5, 3, -5}, {5001, 1, 5000}};
    for (const Case& c : cases) {
        grid_stamp_brick(grid, 10, 20, (2u << 24) | 1, 0);
        // The hits are written straight into all four cells, and the damage is then aimed at the
        // lower-right one, so each cell has to be found from a corner that is not the brick's
        // origin.
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++) g_level.cells[grid_index(10 + i, 20 + j)].hits = static_cast<int16_t>(c.hits);
        grid_damage_brick(grid, 11, 21, c.damage);
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 2; j++)
                EXPECT_EQ(cell_at(g_level, 10 + i, 20 + j).hits, c.expected) << c.hits << " - " << c.damage;
    }
}

TEST_F(BrickGridTest, DamageBumpsTheInstanceAndLowersATurningOneOnBonusLevels)
{
    grid_stamp_brick(grid, 4, 4, (2u << 24) | 9, 3);
    auto* instance = new BrickInstance{0.1f, 1.0f, 45.0f, 0, 4, 4, BRICK_TURNING};
    // The instances are indexed by serial, so slot 9 matches the serial in the id stamped above.
    g_brick_instances[9] = instance;
    g_bonus_level = 1;
    g_view2d.perspective = 1;
    grid_damage_brick(grid, 4, 4, 1);
    // The height changes by 2 x 45 / 30 / 90 = 1/30, computed from the angle before the hit, which
    // is then replaced by -100.
    EXPECT_FLOAT_EQ(instance->y, 1.0f + 2.0f * 45.0f / 30.0f / 90.0f);
    EXPECT_FLOAT_EQ(instance->angle, -100.0f);
    EXPECT_EQ(instance->state, BRICK_RISING);
    EXPECT_EQ(cell_at(g_level, 5, 5).hits, 2);
}

TEST_F(BrickGridTest, PlacingOnTheSameTypeAddsAHitOncePerPress)
{
    place(10, 30, 3, 2);
    const uint32_t serial_before = g_next_serial;
    // A brick of the same type gains one hit, from 2 to 3, and the 7 passed in is not used. The
    // next serial still moves on by one, although no brick is added.
    place(12, 30, 3, 7);  // the right end of the same brick
    for (int c = 10; c < 13; c++) EXPECT_EQ(cell_at(g_level, c, 30).hits, 3);
    EXPECT_EQ(cell_at(g_level, 10, 30).id, (3u << 24) | 1);
    EXPECT_EQ(g_next_serial, serial_before + 1);
    // With the flag set the press counts as held, so the same call adds nothing. This keeps a held
    // button from adding a hit on each frame.
    g_editor_place_held = 1;
    place(11, 30, 3, 7);
    for (int c = 10; c < 13; c++) EXPECT_EQ(cell_at(g_level, c, 30).hits, 3);
}

TEST_F(BrickGridTest, PlacementIsRefusedOnOtherBricksAndOutsideTheGrid)
{
    place(10, 30, 3, 2);
    const uint32_t serial = g_next_serial;
    EXPECT_EQ(place(11, 30, 1, 1), serial);  // onto another type
    // Column 9 itself is free, but a 2 by 2 block there would also cover column 10, so the whole
    // footprint has to be tested and not only the cell pointed at.
    EXPECT_EQ(place(9, 30, 2, 1), serial);   // its footprint would cover the brick
    // Columns 38 to 40 would be needed and 39 is the last one. Nothing may be written for the part
    // that fits, which the empty cells below confirm.
    EXPECT_EQ(place(38, 50, 3, 1), serial);  // 3 wide from column 38
    EXPECT_EQ(place(5, 119, 2, 1), serial);  // 2 high from row 119
    EXPECT_EQ(place(40, 0, 1, 1), serial);
    EXPECT_EQ(place(0, -1, 1, 1), serial);
    EXPECT_EQ(place(0, 0, 64, 1), serial);
    EXPECT_EQ(cell_at(g_level, 11, 30).id, (3u << 24) | 1);
    EXPECT_EQ(cell_at(g_level, 38, 50).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(g_level, 39, 50).id, BRICK_CELL_EMPTY);
    // Cells are stored column by column, so an unchecked row 120 of column 5 would land at 5 x 120
    // + 120 = 720, which is row 0 of column 6.
    EXPECT_EQ(cell_at(g_level, 6, 0).id, BRICK_CELL_EMPTY);  // row 120 of column 5
}

TEST_F(BrickGridTest, CellsOutsideTheGridChangeNothing)
{
    place(0, 0, 1, 3);
    // The whole block is kept and compared byte by byte, so a stray write in any field of the
    // level is found, not only one in the cells near the edge.
    const LevelBlock before = g_level;
    for (const auto& [c, r] : {std::pair{-1, 0}, {0, -1}, {40, 0}, {0, 120}}) {
        grid_remove_brick(grid, c, r);
        grid_clear_brick(grid, c, r);
        grid_damage_brick(grid, c, r, 5);
        grid_add_hits(grid, c, r, 5);
        grid_stamp_brick(grid, c, r, 1, 1);
    }
    EXPECT_EQ(std::memcmp(&before, &g_level, sizeof before), 0);
}

TEST_F(BrickGridTest, WideBricksAreFoundWholeFromTheirFarEnd)
{
    grid_stamp_brick(grid, 2, 40, (4u << 24) | 1, 2);
    // The search starts at the last of the columns 2 to 13, so it has to look 11 columns back to
    // find the corner.
    int column = 13, row = 40, columns = 0, rows = 0;
    grid_brick_extent(grid, column, row, columns, rows);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(columns, 12);
    EXPECT_EQ(rows, 1);
    grid_remove_brick(grid, 13, 40);
    for (int c = 2; c < 14; c++) EXPECT_EQ(cell_at(g_level, c, 40).id, BRICK_CELL_EMPTY);
}

TEST_F(BrickGridTest, HitAdditionsApplyToBreakingBricksAndStopAtTheCeiling)
{
    grid_stamp_brick(grid, 0, 0, (3u << 24) | 1, -4);
    // The brick is breaking, with hits below zero, so the addition applies: -4 + 3 = -1 in all
    // three cells.
    grid_add_hits(grid, 2, 0, 3);
    for (int c = 0; c < 3; c++) EXPECT_EQ(cell_at(g_level, c, 0).hits, -1);
    // -1 + 40000 would not fit the 16-bit field and would wrap to a negative count, so it stops at
    // 32767.
    grid_add_hits(grid, 0, 0, 40000);
    EXPECT_EQ(cell_at(g_level, 1, 0).hits, 32767);
    grid_add_hits(grid, 0, 0, 1);  // no longer breaking
    EXPECT_EQ(cell_at(g_level, 1, 0).hits, 32767);
}

TEST_F(BrickGridTest, OverlayMarksShadesAndSkipsWritesOffThePicture)
{
    // A cleared picture is not empty: its left and top borders are already dark, and the cells
    // begin after them at pixel (2, 2).
    EXPECT_EQ(pixel(0, 100)[3], 175);
    EXPECT_EQ(pixel(100, 1)[3], 175);
    EXPECT_EQ(pixel(2, 2)[3], 0);

    // This is the last cell of the grid: 39 x 3 + 2 = 119 and 119 x 2 + 2 = 240, so the mark
    // covers x 119 to 121 and y 240 to 241, with nothing beyond.
    grid_overlay_mark(39 * 3, 119 * 2, 1, 1);
    for (int x = 119; x <= 121; x++) {
        for (int y = 240; y <= 241; y++) {
            EXPECT_EQ(pixel(x, y)[0], 0);
            EXPECT_EQ(pixel(x, y)[3], 175) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(122, 240)[3], 0);
    EXPECT_EQ(pixel(119, 242)[3], 0);

    // A mark that would run over the edge is left out whole instead of being cut to fit, so even
    // pixel 252, which is inside the picture, stays clear.
    grid_overlay_mark(250, 10, 2, 1);  // 250 + 6 + 2 reaches past 255
    EXPECT_EQ(pixel(252, 12)[3], 0);
    grid_overlay_mark(-3, 10, 1, 1);
    EXPECT_EQ(pixel(0, 12)[3], 175);  // the border, untouched

    // The shade is in proportion to the break damage: 175 x 16 / 32 = 87.5, stored as 87. With a
    // damage of 0 the result must be 0 and not a division by zero.
    g_break_damage = 0;
    EXPECT_EQ(grid_overlay_shade(30, 30, 1, 1, 16), 0);
    EXPECT_EQ(pixel(32, 32)[3], 0);
    g_break_damage = 32;
    EXPECT_EQ(grid_overlay_shade(30, 30, 1, 1, 16), 87);
    EXPECT_EQ(pixel(34, 33)[3], 87);
    grid_overlay_erase(30, 30, 1, 1);
    EXPECT_EQ(pixel(34, 33)[3], 0);
}

TEST_F(BrickGridTest, ShownRowsAreTheMarkedRowsOfTheLastTwoHandOvers)
{
    std::vector<GridRowRun> runs(4);
    auto found = [&](int limit) {
        // The runs are filled with -1 before each search, and only as many as the returned count
        // are kept, so leftovers of an earlier search cannot pass as results.
        runs.assign(4, {-1, -1});
        const int count = grid_overlay_shown_rows(240, runs.data(), limit);
        return std::vector<GridRowRun>(runs.begin(), runs.begin() + count);
    };
    auto same = [](const std::vector<GridRowRun>& a, const std::vector<std::pair<int, int>>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].first != b[i].first || a[i].last != b[i].second) return false;
        return true;
    };
    auto hand_over = [](GridDirty rect) {
        g_grid_dirty = rect;
        grid_overlay_flush();
    };
    // Columns 0 to 121 and rows 0 to 239 are what play hands over: 2 + 40 x 3 = 122 covers the
    // width of the grid, but the last brick row, at pixels 240 and 241, lies below it.
    const GridDirty play_rows = {0, 0, 122, 240}, whole = {0, 0, 256, 256};
    // Nothing handed over yet; then the top border alone (the left border's
    // columns are not looked at).
    EXPECT_TRUE(found(4).empty());
    hand_over(whole);
    EXPECT_TRUE(same(found(4), {{0, 1}}));
    grid_overlay_mark(0, 10, 2, 1);           // rows 12, 13
    grid_overlay_mark(3 * 39, 2 * 20, 1, 2);  // rows 42..45 at the last column
    grid_overlay_mark(3 * 40, 2 * 60, 1, 1);  // rows 122, 123 at columns 122..124, outside play's hand-over
    grid_overlay_mark(0, 2 * 119, 1, 1);      // rows 240, 241, below it
    // The marks exist only in the drawn picture so far, so the result is still that of the last
    // hand-over.
    EXPECT_TRUE(same(found(4), {{0, 1}}));
    hand_over(play_rows);
    EXPECT_TRUE(same(found(4), {{0, 1}, {12, 13}, {42, 45}}));
    // Out of room, the last run reaches the end.
    EXPECT_TRUE(same(found(2), {{0, 1}, {12, 239}}));
    // An erased mark stays shown until a second hand-over; a flush of no
    // rows hands nothing over.
    grid_overlay_erase(0, 10, 2, 1);
    hand_over(play_rows);
    EXPECT_TRUE(same(found(4), {{0, 1}, {12, 13}, {42, 45}}));
    hand_over({0, 12, 122, 12});
    EXPECT_TRUE(same(found(4), {{0, 1}, {12, 13}, {42, 45}}));
    hand_over(play_rows);
    EXPECT_TRUE(same(found(4), {{0, 1}, {42, 45}}));
    hand_over(whole);
    EXPECT_TRUE(same(found(4), {{0, 1}, {42, 45}, {122, 123}}));
    runs.assign(4, {-1, -1});
    // Asking for all 256 rows brings in the fourth mark, at 240 and 241, which the earlier
    // searches left out by stopping at 240.
    ASSERT_EQ(grid_overlay_shown_rows(256, runs.data(), 4), 4);
    EXPECT_EQ(runs[3].first, 240);
    EXPECT_EQ(runs[3].last, 241);
    grid_overlay_free();
    EXPECT_TRUE(found(4).empty());
    // A picture made again starts with nothing handed over.
    grid_overlay_allocate();
    EXPECT_TRUE(found(4).empty());
}

// The picture made from a level's cells is handed over whole, its left
// border too, and its marked rows are shown.
TEST_F(BrickGridTest, ThePictureOfTheCellsIsHandedOverWhole)
{
    place(0, 5, 1, 1);
    place(39, 30, 1, 1);
    // The upload buffer is filled with a foreign value first, so any part that is not handed over
    // would differ from the picture.
    std::memset(g_grid_overlay_upload, 0xAB, 256 * 256 * 4);
    grid_overlay_from_cells(grid);
    EXPECT_EQ(std::memcmp(g_grid_overlay_upload, g_grid_overlay, 256 * 256 * 4), 0);
    EXPECT_EQ(pixel(2, 12)[3], g_grid_overlay_upload[(12 * 256 + 2) * 4 + 3]);
    std::vector<GridRowRun> runs(4, {-1, -1});
    // The first run is the top border; rows 5 and 30 of the grid follow at 5 x 2 + 2 = 12 and 30 x
    // 2 + 2 = 62.
    ASSERT_EQ(grid_overlay_shown_rows(240, runs.data(), 4), 3);
    EXPECT_EQ(runs[1].first, 12);
    EXPECT_EQ(runs[1].last, 13);
    EXPECT_EQ(runs[2].first, 62);
    EXPECT_EQ(runs[2].last, 63);
}

TEST_F(BrickGridTest, FlushHandsOverExactlyTheDirtyRectangle)
{
    // The bytes follow a pattern in which neighbours differ, so a copy from a wrong offset or with
    // a wrong row length does not match.
    for (int i = 0; i < 256 * 256 * 4; i++) g_grid_overlay[i] = static_cast<uint8_t>(i * 7);
    std::memset(g_grid_overlay_upload, 0xAB, 256 * 256 * 4);
    g_grid_dirty = {10, 20, 10, 30};  // x0 == x1
    grid_overlay_flush();
    EXPECT_EQ(g_grid_overlay_upload[0], 0xAB);

    // The rectangle is 3 by 2 pixels and is packed without gaps at the start of the buffer, so its
    // rows are 3 pixels apart there and 256 apart in the picture. It fills 2 x 3 x 4 = 24 bytes,
    // and byte 24 must keep the fill value.
    g_grid_dirty = {10, 20, 13, 22};
    grid_overlay_flush();
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            for (int b = 0; b < 4; b++)
                ASSERT_EQ(g_grid_overlay_upload[(y * 3 + x) * 4 + b], pixel(10 + x, 20 + y)[b]);
    EXPECT_EQ(g_grid_overlay_upload[2 * 3 * 4], 0xAB);
}

}  // namespace
