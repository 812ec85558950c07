// Brick types, box meshes, instances, their per-frame update and the draw list.
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/bricks_draw.h"
#include "game/front_end_values.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/game_test_support.h"
#include "tests/game/level_fixture_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A scripted source that counts its draws and always gives 0.
int s_draws = 0;
// Each call adds one to s_draws, so a test can tell how many random numbers an update took. The
// constant 0 also makes the result of a draw the same on each run.
int counted_zero()
{
    ++s_draws;
    return 0;
}

// Footprints are given as columns by rows: type 0 covers one cell, type 1 two columns, type 2 a 2
// x 2 square and type 3 four rows of one column. The tests pick a type for its shape.
class Bricks : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        set_type_footprint(0, 1, 1);
        set_type_footprint(1, 2, 1);
        set_type_footprint(2, 2, 2);
        set_type_footprint(3, 1, 4);
        // The counter is a file-wide variable that outlives a test, so it has to go back to 0 here
        // before draws are counted.
        s_draws = 0;
        game_rand_set_source(counted_zero);
    }
};

// Four vertices for each of six sides make 24, not 8 shared corners, because a corner needs
// different texture coordinates on different sides. The box is centred on the origin and fills
// 0.95 of the size asked for: a width of 0.05 puts its sides at 0.475 * 0.05 = 0.02375 to the left
// and right.
TEST(BrickBox, TwentyFourVerticesTwelveFacesWoundAlikeAndTheWholePictureOnEach)
{
    const float w = 0.05f, h = 1.0f / 30.0f, d = 0.025f;
    Object3D* box = brick_box_mesh_build(w, h, d, 0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_EQ(box->vertex_count, 24);
    ASSERT_EQ(box->face_count, 12);
    for (int i = 0; i < 24; ++i) {
        const Vec3& p = box->vertices[i].position;
        EXPECT_FLOAT_EQ(std::fabs(p.x), 0.475f * w);
        EXPECT_FLOAT_EQ(std::fabs(p.y), 0.475f * h);
        EXPECT_FLOAT_EQ(std::fabs(p.z), 0.475f * d);
    }
    // Corner 0 is (-1, 1, 1), corner 6 is (1, -1, -1) (face 2 starts with 7, 6).
    EXPECT_LT(box->vertices[0].position.x, 0.0f);
    EXPECT_GT(box->vertices[0].position.y, 0.0f);
    // Vertices are stored four to a side, so vertex 9 = 4 * 2 + 1 is the second one of side 2,
    // which is corner 6.
    EXPECT_GT(box->vertices[9].position.x, 0.0f);
    EXPECT_LT(box->vertices[9].position.z, 0.0f);
    for (int f = 0; f < 6; ++f) {
        // A side is two triangles, (3, 2, 1) and (3, 1, 0), that share the diagonal from 3 to 1.
        // For side 2 these are vertices 11, 10, 9 and 11, 9, 8.
        const ObjectFace& a = box->faces[2 * f];
        const ObjectFace& b = box->faces[2 * f + 1];
        EXPECT_EQ(a.vertex[0], 4 * f + 3);
        EXPECT_EQ(a.vertex[1], 4 * f + 2);
        EXPECT_EQ(a.vertex[2], 4 * f + 1);
        EXPECT_EQ(b.vertex[0], 4 * f + 3);
        EXPECT_EQ(b.vertex[1], 4 * f + 1);
        EXPECT_EQ(b.vertex[2], 4 * f);
        // The last four arguments of the builder are left, top, right and bottom of the picture.
        // Vertex 3 takes the left top (0.1, 0.2), and going down through 2 and 1 leads round the
        // picture to vertex 0 at the left bottom (0.1, 0.4).
        EXPECT_FLOAT_EQ(box->vertices[4 * f + 3].uv0.u, 0.1f);
        EXPECT_FLOAT_EQ(box->vertices[4 * f + 3].uv0.v, 0.2f);
        EXPECT_FLOAT_EQ(box->vertices[4 * f + 2].uv0.u, 0.3f);
        EXPECT_FLOAT_EQ(box->vertices[4 * f + 1].uv0.v, 0.4f);
        EXPECT_FLOAT_EQ(box->vertices[4 * f].uv0.u, 0.1f);
        EXPECT_FLOAT_EQ(box->vertices[4 * f].uv0.v, 0.4f);
        for (const ObjectFace* face : {&a, &b}) {
            // The sum of the three corners is not divided by 3, since only the sign of the product
            // counts. As the box lies around the origin, the sum points outwards through the
            // triangle.
            Vec3 centre;
            for (int k = 0; k < 3; ++k)
                centre = centre.add(box->vertices[face->vertex[k]].position);
            // The engine's face normal is (c - a) x (b - a): for a face wound
            // to show outwards it points into the box. All twelve agree, so
            // no face is wound the other way.
            EXPECT_LT(face->normal.dot(centre.x, centre.y, centre.z), 0.0f) << "face " << f;
        }
    }
    // The builder hands the mesh to its caller, who has to delete it.
    delete box;
}

// Instances are looked up by the serial that put_brick returns. A brick of several cells still has
// one instance, placed at its top left cell: column 4 gives x = 4 * 0.025 = 0.1 and row 10 gives y
// = 10 / 30.
TEST_F(Bricks, InstancesAreMadeAtTopLeftCellsOfBreakableBricks)
{
    const uint32_t wide = put_brick(1, 4, 10, 2);
    const uint32_t tall = put_brick(3, 7, 20, 1);
    put_brick(0, 0, 0, 6000);
    // Negative hits mean that the brick is already breaking, and the build gives such a brick no
    // instance.
    const uint32_t breaking = put_brick(0, 1, 0, -5);
    brick_instances_build();
    ASSERT_NE(g_brick_instances[wide], nullptr);
    EXPECT_EQ(g_brick_instances[wide]->column, 4);
    EXPECT_EQ(g_brick_instances[wide]->row, 10);
    EXPECT_FLOAT_EQ(g_brick_instances[wide]->x, 0.1f);
    EXPECT_FLOAT_EQ(g_brick_instances[wide]->y, 10 / 30.0f);
    EXPECT_EQ(g_brick_instances[wide]->tall, 0);
    ASSERT_NE(g_brick_instances[tall], nullptr);
    EXPECT_EQ(g_brick_instances[tall]->tall, 1);
    EXPECT_EQ(g_brick_instances[breaking], nullptr);
    // Freeing must also clear the table, because the code tells a missing instance by its null
    // pointer.
    brick_instances_free();
    for (BrickInstance* b : g_brick_instances)
        ASSERT_EQ(b, nullptr);
}

TEST_F(Bricks, NormalLevelTurnsOnlyOneOneHitBrickInTheBandAndNeverANinth)
{
    // Candidates: hits 1 inside the band (camera 0, view height 1: rows 0..37).
    const uint32_t one_hit = put_brick(0, 0, 5, 1);
    put_brick(0, 2, 5, 2);     // two hits
    put_brick(0, 4, 60, 1);    // below the band
    brick_instances_build();
    bricks_update(1.0f);
    // One candidate out of three bricks costs exactly one draw. The other two are ruled out before
    // the random source is asked.
    EXPECT_EQ(s_draws, 1);
    EXPECT_EQ(g_brick_instances[one_hit]->state, BRICK_TURNING);

    // A second one-hit brick: one turn per frame at most, and 8 turning stop it.
    const uint32_t second = put_brick(0, 6, 5, 1);
    // The build has to follow put_brick, which only fills the grids; without it the new serial has
    // no instance to look at.
    brick_instances_build();
    for (int i = 0; i < 8; ++i) {
        const uint32_t s = put_brick(0, 8 + i, 5, 1);
        brick_instances_build();
        (void)s;
    }
    // Serials start at 1 and g_next_serial is the next one to give out, so this visits the serials
    // in use. The brick under test is left out and stays idle.
    for (uint32_t s = 1; s < g_next_serial; ++s)
        if (g_brick_instances[s] && s != second)
            g_brick_instances[s]->state = BRICK_TURNING;
    int turning_before = 0;
    for (BrickInstance* b : g_brick_instances)
        turning_before += b && b->state == BRICK_TURNING;
    // Guards the setup: with fewer than eight bricks turning, the checks below would not be
    // testing the limit.
    ASSERT_GE(turning_before, 8);
    // The draw of the first update must not count towards the second one.
    s_draws = 0;
    bricks_update(0.0f);
    // At the limit the update gives up before it draws, so the random sequence is not moved on by
    // a frame that starts nothing.
    EXPECT_EQ(s_draws, 0);
    EXPECT_EQ(g_brick_instances[second]->state, BRICK_IDLE);
}

// One brick fails on its two hits, the other on row 80, which is outside the band of rows 0 to 37.
// A draw taken here would shift the random numbers that follow.
TEST_F(Bricks, NoCandidateTakesNoDraw)
{
    put_brick(0, 0, 5, 2);
    put_brick(0, 3, 80, 1);
    brick_instances_build();
    bricks_update(1.0f);
    EXPECT_EQ(s_draws, 0);
}

TEST_F(Bricks, BonusLevelTurnLimitFollowsTheLevelNumber)
{
    struct Case {
        int level;
        int turning;
        bool starts;
    };
    // The pairs stand on either side of the limit: at level 5 a brick may start while 7 turn but
    // not while 8 do, and at level 3 while 4 turn but not while 5 do.
    const Case cases[] = {{5, 7, true}, {5, 8, false}, {3, 4, true}, {3, 5, false}};
    for (const Case& c : cases) {
        // Each case begins with an empty grid and serials from 1. Footprint and random source are
        // set again after the reset, so the case does not depend on what the reset leaves of them.
        game_state_reset_all();
        set_type_footprint(0, 1, 1);
        game_rand_set_source(counted_zero);
        g_bonus_level = 1;
        g_level_number = c.level;
        for (int i = 0; i < c.turning; ++i)
            put_brick(0, 2 * i, 10, 1);
        // Placed last, this brick has the serial after the turning ones, and column 30 keeps it
        // clear of their columns 0 to 14.
        const uint32_t idle = put_brick(0, 30, 10, 1);
        brick_instances_build();
        // The turning bricks were placed first and so hold serials 1 to c.turning, hence i + 1.
        for (int i = 0; i < c.turning; ++i)
            g_brick_instances[i + 1]->state = BRICK_TURNING;
        // A step of 0 lets no time pass, so the count of turning bricks set above is what the
        // limit is compared with.
        bricks_update(0.0f);
        EXPECT_EQ(g_brick_instances[idle]->state == BRICK_TURNING, c.starts) << c.level << " " << c.turning;
    }
}

// A bonus-level brick at the end of its turn descends at the next update.
class Descent : public Bricks {
protected:
    // The paddle stands in the middle at normal width. Its height is left to the tests, since it
    // decides whether a brick moves on, is crushed or breaks.
    void SetUp() override
    {
        Bricks::SetUp();
        g_bonus_level = 1;
        g_level_number = 0;  // no new turn starts, so only the crush draws
        g_break_damage = 16;
        g_paddle.x = 0.5f;
        g_paddle.target_width = 1.0f;
        g_paddle.y_offset = 0.0f;
    }
    // Brings a brick to 89 degrees, so near the end of its turn that a single update finishes it
    // and carries out the descent. The build comes first because the state is set on the instance.
    // The returned pointer can still be read when the brick has broken, as the instance stays.
    BrickInstance* end_turn(uint32_t serial)
    {
        brick_instances_build();
        BrickInstance* b = g_brick_instances[serial];
        b->state = BRICK_TURNING;
        b->angle = 89.0f;
        bricks_update(1.0f);
        return b;
    }
};

TEST_F(Descent, CrushOnThePaddleCostsEnergyScoresAndBreaks)
{
    struct Case {
        float energy;
        float expected_energy;
    };
    // The crush costs 45 energy and stops at zero: 100 leaves 55, while 30 leaves 0 and not -15.
    for (const Case& c : {Case{100.0f, 55.0f}, Case{30.0f, 0.0f}}) {
        // Called again for each case, so that grid, pending points and draw count start afresh;
        // the points of the first case would otherwise add to those of the second.
        SetUp();
        g_energy = c.energy;
        g_score_multiplier = 2;
        const uint32_t serial = put_brick(0, 19, 50, 3);
        // The brick comes down to row 51, whose top is at 51 / 30 = 1.7, and the paddle line lies
        // just 0.005 below that. Column 19 is at x = 0.475, over the paddle at 0.5.
        g_paddle.y = 51 / 30.0f + 0.005f;
        const BrickInstance* b = end_turn(serial);
        EXPECT_EQ(b->row, 51);
        EXPECT_EQ(s_draws, 400);  // 80 particles of 5 draws
        EXPECT_FLOAT_EQ(g_energy, c.expected_energy);
        EXPECT_EQ(g_pending_points, 3000);
        // A brick starts to break with its hits at minus g_break_damage, here -16, in the cell it
        // moved to.
        EXPECT_EQ(cell_at(g_level, 19, 51).hits, -16);
        EXPECT_EQ(cell_at(g_level, 19, 50).id, BRICK_CELL_EMPTY);
        // The original grid follows the move but keeps the 3 hits, so it still tells how strong
        // the brick was when the level grid only holds the break count.
        EXPECT_EQ(g_level_original.cells[grid_index(19, 51)].hits, 3);
        EXPECT_EQ(g_level_original.cells[grid_index(19, 50)].id, BRICK_CELL_EMPTY);
    }
}

TEST_F(Descent, BrickMovesDownWhileThePaddleLineIsBelowIt)
{
    const uint32_t serial = put_brick(1, 2, 40, 4);
    // Row 41 lies at y = 1.37, far above this line, so nothing stops the brick.
    g_paddle.y = 3.9f;
    const BrickInstance* b = end_turn(serial);
    EXPECT_EQ(b->row, 41);
    EXPECT_FLOAT_EQ(b->y, 41 / 30.0f);
    // The whole footprint has to move: a type 1 brick at column 2 also owns column 3, and both
    // cells carry the hits.
    EXPECT_EQ(cell_at(g_level, 2, 41).hits, 4);
    EXPECT_EQ(cell_at(g_level, 3, 41).hits, 4);
    EXPECT_EQ(cell_at(g_level, 2, 40).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(s_draws, 0);
}

TEST_F(Descent, BrickPastThePaddleLineOrAtRow115BreaksWithoutACrush)
{
    struct Case {
        int column, row;
        float paddle_y;
    };
    // The first brick reaches row 41 at y = 1.37, already past the line at 1.0. The second reaches
    // row 115 at y = 3.83, still above the line at 3.99, so there the row alone breaks it. Column
    // 2, at x = 0.05, is well away from the paddle.
    for (const Case& c : {Case{2, 40, 1.0f}, Case{2, 114, 3.99f}}) {
        SetUp();
        g_energy = 100.0f;
        const uint32_t serial = put_brick(0, c.column, c.row, 2);
        g_paddle.y = c.paddle_y;
        end_turn(serial);
        EXPECT_EQ(cell_at(g_level, c.column, c.row + 1).hits, -16) << c.row;
        EXPECT_EQ(g_energy, 100.0f);
        EXPECT_EQ(s_draws, 0);
    }
}

TEST_F(Descent, TallBrickThatWouldLeaveTheGridBreaksWhereItStands)
{
    // The brick covers rows 113 to 116. A descent goes by the height of the brick, which would
    // take it to rows 117 to 120, and the last row is 119.
    const uint32_t serial = put_brick(3, 5, 113, 2);
    g_paddle.y = 3.99f;
    const BrickInstance* b = end_turn(serial);
    EXPECT_EQ(b->row, 113);
    for (int row = 113; row < 117; ++row) {
        // The break is written to all four cells, while the original grid keeps the 2 hits in each
        // of them.
        EXPECT_EQ(cell_at(g_level, 5, row).hits, -16) << row;
        EXPECT_EQ(g_level_original.cells[grid_index(5, row)].hits, 2) << row;
    }
    EXPECT_EQ(cell_at(g_level, 5, 117).id, BRICK_CELL_EMPTY);
}

TEST_F(Descent, CandidatesNeedFreeCellsBelowAndAnOriginalBelow500)
{
    put_brick(0, 0, 10, 1);
    put_brick(0, 0, 11, 1);   // blocks the brick above; itself free below
    const uint32_t strong = put_brick(0, 5, 10, 1);
    // Only the original grid is raised to 500 and the level grid still says 1 hit, so this shows
    // which of the two the rule reads.
    g_level_original.cells[grid_index(5, 10)].hits = 500;
    put_brick(0, 9, 119, 1);  // below the last row counts as occupied
    brick_instances_build();
    // Descent::SetUp chose level 0, where no turn starts; level 5 allows turns again.
    g_level_number = 5;
    game_rand_set_source(counted_zero);
    bricks_update(0.0f);
    // The only candidate is the free brick at (0, 11).
    EXPECT_EQ(g_brick_instances[2]->state, BRICK_TURNING);
    EXPECT_EQ(g_brick_instances[1]->state, BRICK_IDLE);
    EXPECT_EQ(g_brick_instances[strong]->state, BRICK_IDLE);
}

// A four-row brick needs its four rows below free, like the shorter ones: one
// brick in the fourth row below keeps it standing, and with all four free it
// descends by its height without touching the brick under them.
TEST_F(Descent, TallBrickNeedsItsWholeHeightFreeBelow)
{
    // The brick stands in rows 50 to 53 and needs rows 54 to 57 free. The blocker sits in row 57,
    // the last of them.
    const uint32_t tall = put_brick(3, 12, 50, 2);
    put_brick(0, 12, 57, 3);
    g_level_original.cells[grid_index(12, 57)].hits = 500;  // never a candidate itself
    brick_instances_build();
    g_level_number = 5;
    bricks_update(0.0f);
    EXPECT_EQ(g_brick_instances[tall]->state, BRICK_IDLE);
    EXPECT_EQ(s_draws, 0);  // no candidate, no draw

    // Both grids are cleared, as a brick lives in the two of them and its original cell would
    // otherwise stay behind.
    grid_clear_brick(g_level.cells, 12, 57);
    grid_clear_brick(g_level_original.cells, 12, 57);
    // Row 58 is directly under the landing place of rows 54 to 57, so a descent one row too far
    // would overwrite this brick.
    put_brick(0, 12, 58, 3);
    // Drops the instances of the first half, among them that of the blocker just removed, before
    // end_turn builds them anew.
    brick_instances_free();
    g_level_number = 0;
    g_paddle.y = 3.9f;
    const BrickInstance* b = end_turn(tall);
    EXPECT_EQ(b->row, 54);
    for (int row = 54; row < 58; ++row)
        EXPECT_EQ(brick_id_type(cell_at(g_level, 12, row).id), 3u) << row;
    EXPECT_EQ(cell_at(g_level, 12, 58).hits, 3);
    EXPECT_EQ(brick_id_type(cell_at(g_level, 12, 58).id), 0u);
}

// Goes through the kinds of entry in turn: standing layers, tall stacks drawn as one box, the
// shine on unbreakable bricks and the fading of a breaking one.
TEST_F(Bricks, DrawListStacksLayersAndShinesAndFades)
{
    g_camera_y = 0.0f;
    g_view_height = 1.0f;
    g_break_damage = 16;
    const uint32_t three = put_brick(0, 5, 2, 3);
    brick_instances_build();
    std::vector<BrickDraw> list = bricks_draw_list(0.5f);
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].kind, BrickDraw::Layer);
        // Layers lie 1/30 apart from 2.5 downwards in z, so three hits give 2.5, 2.4667 and
        // 2.4333. The x is the middle of the cell: 5 * 0.025 + 0.0125 = 0.1375.
        EXPECT_FLOAT_EQ(list[i].z, 2.5f - i / 30.0f);
        EXPECT_FLOAT_EQ(list[i].x, 5 * 0.025f + 0.0125f);
    }
    (void)three;

    // The tallest stack drawn box by box, and a taller one as a single box
    // from the bottom layer to the top one, lit where its top layer stands.
    for (const int hits : {STACK_LAYERS_DRAWN_APART, STACK_LAYERS_DRAWN_APART + 1, 5000}) {
        game_state_reset_all();
        put_brick(0, 5, 2, hits);
        brick_instances_build();
        list = bricks_draw_list(0.5f);
        // There are hits - 1 steps between the bottom and the top layer, so 5000 hits end at 2.5 -
        // 4999 / 30, about -164.1.
        const float top_z = 2.5f - (hits - 1) / 30.0f;
        if (hits <= STACK_LAYERS_DRAWN_APART) {
            ASSERT_EQ(list.size(), size_t(hits));
            EXPECT_FLOAT_EQ(list.back().z, top_z);
            EXPECT_EQ(list.back().stack_span, 0.0f);
            continue;
        }
        ASSERT_EQ(list.size(), 1u) << hits;
        EXPECT_EQ(list[0].kind, BrickDraw::Layer);
        // The single box is placed at the middle of the stack, and stack_span is the distance
        // between its bottom and top layer. A span of 0 marks an ordinary layer.
        EXPECT_FLOAT_EQ(list[0].z, (2.5f + top_z) / 2);
        EXPECT_FLOAT_EQ(list[0].stack_span, 2.5f - top_z);
        EXPECT_FLOAT_EQ(list[0].light_z, top_z);
    }

    struct ShineCase {
        int column;
        float clock;
        bool shines;
    };
    // Whether a brick shines depends on both its column and the clock: column 10 is lit at 0.3 and
    // 9.5 but not at 5.0.
    const ShineCase shines[] = {{0, 0.5f, true}, {10, 0.3f, true}, {10, 9.5f, true}, {10, 5.0f, false}};
    for (const ShineCase& c : shines) {
        game_state_reset_all();
        set_type_footprint(0, 1, 1);
        put_brick(0, c.column, 2, 6000);
        brick_instances_build();
        list = bricks_draw_list(c.clock);
        // An unbreakable brick is drawn as one layer whatever its hits, and the shine comes as a
        // second entry after it.
        ASSERT_EQ(list.size(), c.shines ? 2u : 1u) << c.column << " " << c.clock;
        EXPECT_EQ(list[0].kind, BrickDraw::Layer);
        if (c.shines) {
            EXPECT_EQ(list[1].kind, BrickDraw::Shine);
            EXPECT_FLOAT_EQ(list[1].shine_x, c.column * 0.025f);
        }
    }

    game_state_reset_all();
    set_type_footprint(0, 1, 1);
    g_break_damage = 16;
    const uint32_t serial = put_brick(0, 3, 3, 1);
    brick_instances_build();
    // The break is stamped after the build, because the build makes no instance for a brick whose
    // hits are already negative.
    grid_stamp_brick(g_level.cells, 3, 3, brick_id_make(0, serial), -8);
    g_camera_y = 3.0f;  // far from the band: breaking bricks draw anyway
    list = bricks_draw_list(0.0f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, BrickDraw::Breaking);
    // The alpha is the part of the break still to go: 8 of 16 leaves 0.5.
    EXPECT_FLOAT_EQ(list[0].alpha, 0.5f);
    EXPECT_TRUE(list[0].overlay_shade);
    // The overlay has two pixels to a row, so row 3 begins at pixel 6.
    EXPECT_EQ(list[0].overlay_py, 6);
}

TEST_F(Bricks, StampMarksStandingBricksAndShadesDeepBreaks)
{
    grid_overlay_allocate();
    const uint32_t standing = put_brick(0, 1, 1, 2);
    const uint32_t breaking = put_brick(0, 10, 1, 2);
    brick_instances_build();
    grid_stamp_brick(g_level.cells, 10, 1, brick_id_make(0, breaking), -8);
    g_break_damage = 16;
    brick_instances_stamp();
    // The overlay holds four bytes per pixel with alpha last. A cell is 3 pixels wide and 2 high,
    // so column 10 of row 1 starts at (30, 2).
    auto alpha = [](int x, int y) { return g_grid_overlay[4 * (y * GRID_OVERLAY_SIZE + x) + 3]; };
    EXPECT_EQ(alpha(3 + 2, 2 + 2), 175);
    // A break halfway through halves the mark: 175 * 8 / 16 = 87.5, cut to 87.
    EXPECT_EQ(alpha(30 + 2, 2 + 2), 87);
    (void)standing;
    grid_overlay_free();
}

class BrickTypesOnDevice : public GameDeviceFixture {
protected:
    // The meshes are released first, while the device fixture they were built under is still in
    // place.
    void TearDown() override
    {
        brick_meshes_free();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }
};

TEST_F(BrickTypesOnDevice, TypesFromTheDescriptionFileWithMeshesForThoseInUse)
{
    LevelFixtureFolder folder;
    game_state_reset_all();
    // Box 7 has a colour but no rectangle, so it must stay unused, and number 100 must not turn up
    // in the list of types in use.
    folder.write_description(
        BRICK_TYPES_PATH, {"DEFSPRITE", "{", "TEXTURE=\"briques.png\"", "BOX:0", "{", "DEF=(1,1),(17,17)",
                           "COLOR=(1,0.5,0.5,1)", "}", "BOX:1", "{", "DEF=(1,1),(33,17)", "}", "BOX:4", "{",
                           "DEF=(1,1),(33,33)", "}", "BOX:7", "{", "COLOR=(1,1,1,1)", "}", "BOX:100", "{",
                           "DEF=(1,1),(17,17)", "}", "}"});
    brick_types_load_default();
    const BrickType& t = g_brick_types[0];
    EXPECT_FLOAT_EQ(t.u_left, 1 / 255.0f);
    EXPECT_FLOAT_EQ(t.v_top, 1 / 255.0f);
    // The far corner is taken one pixel in, so 17 gives 16 / 255, while the near corner 1 stays at
    // 1 / 255.
    EXPECT_FLOAT_EQ(t.u_right, 16 / 255.0f);
    EXPECT_FLOAT_EQ(t.v_bottom, 16 / 255.0f);
    EXPECT_FLOAT_EQ(t.g, 0.5f);
    EXPECT_EQ(t.texture_id, BRICK_USE_LOADED);
    EXPECT_EQ(g_brick_types[7].texture_id, BRICK_USE_NONE);
    // The list of types in use has no separate count; -1 marks its end.
    const int expected_used[] = {0, 1, 4, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_brick_used[i], expected_used[i]);
    EXPECT_EQ(g_schema_rect_origin_x, 0);
    EXPECT_EQ(g_schema_rect_origin_y, 1);
    EXPECT_EQ(g_schema_rect_divisor, 255.0f);
    EXPECT_TRUE(g_brick_meshes_built);
    EXPECT_EQ(g_brick_containers[1].vertex_capacity, 24);
    EXPECT_EQ(g_brick_containers[7].vertex_capacity, 0);
    ASSERT_NE(g_brick_meshes[1], nullptr);
    EXPECT_EQ(g_brick_meshes[7], nullptr);
}

} // namespace

namespace {

// 600 frames of a bonus level from a seed: the grids it ends with.
std::vector<uint32_t> bonus_level_run(uint32_t seed)
{
    // Both runs have to start from the same state, or the comparison would show what the run
    // before left behind.
    game_state_reset_all();
    set_type_footprint(0, 1, 1);
    set_type_footprint(1, 2, 1);
    set_type_footprint(2, 2, 2);
    g_bonus_level = 1;
    g_level_number = 5;
    g_break_damage = 8;
    g_paddle.y = 3.6f;
    g_paddle.target_width = 2.0f;
    // Steps of six rows and three columns leave free cells under the bricks, so that they can turn
    // and descend. Hits run from 1 to 4 with the column.
    for (int row = 20; row < 80; row += 6)
        for (int column = 0; column < 38; column += 3)
            put_brick((row + column) % 3, column, row, 1 + (column % 4));
    brick_instances_build();
    game_rand_seed(seed);
    for (int frame = 0; frame < 600; ++frame)
        bricks_update(1.0f);
    std::vector<uint32_t> out;
    for (const LevelBlock* block : {&g_level, &g_level_original})
        for (const BrickCell& c : block->cells) {
            out.push_back(c.id);
            out.push_back(static_cast<uint32_t>(c.hits));
        }
    // The state of the generator is added as well, so two runs that end in the same grids after a
    // different number of draws still differ.
    out.push_back(game_rand_state());
    return out;
}

TEST_F(Bricks, BonusLevelReplaysFromItsSeed)
{
    const std::vector<uint32_t> first = bonus_level_run(7);
    const std::vector<uint32_t> second = bonus_level_run(7);
    EXPECT_EQ(first, second);
    // Another seed turns other bricks.
    EXPECT_NE(first, bonus_level_run(8));
}

} // namespace
