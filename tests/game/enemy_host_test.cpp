// The enemy host functions acting on the enemy in slot g_this_enemy, and the
// host and THIS tables as a script sees them through the binder.
#include "game/creature_script_names.h"
#include "game/enemies.h"
#include "game/enemy_host.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "tests/game/creature_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Calls the script host functions directly, with a null argument, and checks their return values
// and the fields they write in the enemy that g_this_enemy selects, here slot 0. Positions map to
// brick cells by x * 40 and y * 30, which is how the tests put bricks next to the enemy. Movement
// is split among the functions: DESTINATION fills the waypoint list, SUIVANTE copies the waypoint
// at indexliste into the target, and the other target functions set xdest and ydest themselves.
// The last test reaches the same functions and fields through a compiled script.
class EnemyHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_state_reset_all();
        g_level = LevelBlock{};
        std::memset(g_enemies, 0, sizeof(Enemy) * 2);
        g_enemy_count = 1;
        g_this_enemy = 0;
        // Low enough that an enemy at y 0.5 is not past it. COLLISION answers 8 below this line.
        g_enemy_collision_line = 3.0f;
        g_camera_y = 0.0f;
    }
    void TearDown() override { g_enemy_count = 0; }
    Enemy& e() { return g_enemies[0]; }
    static void brick(int column, int row) { g_level.cells[grid_index(column, row)].id = 1; }
};

TEST_F(EnemyHost, AnglesAndTurnSteps)
{
    e().x = 0.5f, e().y = 0.5f;
    g_paddle.x = 0.5f, g_paddle.y = 2.0f;  // straight below: a = 0
    e().rz = 30.0f;
    // The answer is half of the angle still to turn: from 30 to 0 is -30, which gives -15.
    EXPECT_EQ(ORIENTATIONRAQUETTE(nullptr), -15);
    e().rz = -30.0f;
    EXPECT_EQ(ORIENTATIONRAQUETTE(nullptr), 15);
    // Angles start at 0 straight down and y grows downwards, so up is 180, right is -90 and left
    // is 90.
    EXPECT_NEAR(direction_angle(0.0f, -1.0f), 180.0f, 1e-4);
    EXPECT_NEAR(direction_angle(1.0f, 0.0f), -90.0f, 1e-4);
    EXPECT_NEAR(direction_angle(-1.0f, 0.0f), 90.0f, 1e-4);
    // From the source to a target straight above is 180 degrees, and half of that is the 90
    // expected.
    e().xsrc = 0.0f, e().ysrc = 0.0f, e().xdest = 0.0f, e().ydest = -1.0f, e().rz = 0.0f;
    EXPECT_EQ(ORIENTATIONDESTINATION(nullptr), 90);
}

TEST_F(EnemyHost, CollisionProbeTable)
{
    struct Row {
        const char* name;
        float x, y;
        int brick_column, brick_row;  // -1: none
        float line;
        // In these rows 0, 1 and 2 are a brick to the left, to the right and below, 4 is the left
        // edge, 6 the top edge, 8 the line, and -1 nothing.
        int expected;
    };
    // At (0.5, 0.5) the enemy is on the border of columns 19 and 20 in row 15, so a small probe to
    // either side lands in a different column. At (0.5125, 0.525) it is in the middle of column 20
    // and low in row 15, so the probe below reaches row 16.
    const Row rows[] = {
        {"left edge wins: the probe above is not made", 0.005f, 0.5f, 0, 14, 3.0f, 4},
        {"brick on the right", 0.5f, 0.5f, 20, 15, 3.0f, 1},
        {"brick on the left", 0.5f, 0.5f, 19, 15, 3.0f, 0},
        {"brick below", 0.5125f, 0.525f, 20, 16, 3.0f, 2},
        {"a brick replaces the top edge within one probe", 0.0125f, 0.005f, 0, 0, 3.0f, 0},
        {"below the line", 0.5f, 0.5f, -1, -1, 0.4f, 8},
        {"open space", 0.5f, 0.5f, -1, -1, 3.0f, -1},
        {"NaN stays out of the grid", std::numeric_limits<float>::quiet_NaN(), 0.5f, -1, -1, 3.0f, -1},
        {"far off position: the later test replaces", 1e30f, -1e30f, -1, -1, 3.0f, 6},
    };
    for (const Row& row : rows) {
        // Each row starts from an empty grid, or the brick of the row before could answer for it.
        g_level = LevelBlock{};
        if (row.brick_column >= 0)
            brick(row.brick_column, row.brick_row);
        g_enemy_collision_line = row.line;
        e().x = row.x, e().y = row.y;
        EXPECT_EQ(COLLISION(nullptr), row.expected) << row.name;
    }
}

TEST_F(EnemyHost, CollisionTopFlagLeavesTheResult)
{
    brick(20, 15);
    e().x = 0.5f, e().y = 0.5f;
    // The view top is now below the enemy at y 0.5. That raises g_collision_top but must not
    // change the answer for the brick on the right.
    g_camera_y = 2.0f;
    EXPECT_EQ(COLLISION(nullptr), 1);
    EXPECT_EQ(g_collision_top, 1);
    // The flag is written anew by each call, so it drops once the enemy is back in view.
    g_camera_y = 0.0f;
    EXPECT_EQ(COLLISION(nullptr), 1);
    EXPECT_EQ(g_collision_top, 0);
}

TEST_F(EnemyHost, DestinationInAOneCellPocketStaysAtItsCentre)
{
    // Bricks in all eight cells around (10, 10) leave the walk no free neighbour.
    for (int c = 9; c <= 11; ++c)
        for (int r = 9; r <= 11; ++r)
            if (c != 10 || r != 10)
                brick(c, r);
    e().x = 10.5f * 0.025f, e().y = 10.5f / 30.0f;
    e().indexliste = 7;
    EXPECT_EQ(DESTINATION(nullptr), 0);
    // With nowhere to go, the whole list is filled with the cell's centre, so no entry is left
    // stale for SUIVANTE to pick up.
    for (const EnemyWaypoint& w : e().waypoints) {
        EXPECT_FLOAT_EQ(w.x, 10.5f * 0.025f);
        EXPECT_FLOAT_EQ(w.y, 10.5f * 0.033333335f);
    }
    EXPECT_EQ(e().indexliste, 7);
}

TEST_F(EnemyHost, DestinationWalksFreeNeighbourCellsWithoutTurningBack)
{
    // The walk is random, so its rules are checked for several seeds.
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        game_rand_seed(seed);
        g_level = LevelBlock{};
        brick(21, 40);
        e().x = 0.5f, e().y = 1.3f;
        DESTINATION(nullptr);
        // The start cell: 0.5 * 40 is 20 and 1.3 * 30 is 39. The brick at (21, 40) touches it only
        // at a corner.
        int pc = 20, pr = 39;
        int previous_dc = 0, previous_dr = 0;
        for (const EnemyWaypoint& w : e().waypoints) {
            const int c = static_cast<int>(w.x * 40.0f);
            const int r = static_cast<int>(w.y * 30.0f);
            // The walk also keeps out of the border cells, such as columns 0 and 39.
            EXPECT_TRUE(c >= 1 && c <= 38 && r >= 1 && r <= 118) << c << "," << r;
            EXPECT_EQ(g_level.cells[grid_index(c, r)].id, BRICK_CELL_EMPTY);
            const int dc = c - pc, dr = r - pr;
            // One cell along one axis: neither a diagonal step nor a pause is allowed.
            EXPECT_EQ(std::abs(dc) + std::abs(dr), 1) << "seed " << seed;
            // Before the first step the previous move is (0, 0), and the last condition keeps a
            // zero move from counting as a reversal.
            EXPECT_FALSE(dc == -previous_dc && dr == -previous_dr && (dc || dr)) << "seed " << seed;
            pc = c, pr = r, previous_dc = dc, previous_dr = dr;
        }
    }
}

TEST_F(EnemyHost, DestinationBallSuivanteAndNewTarget)
{
    e().x = 0.5f, e().y = 0.5f;
    g_ball_count = 3;
    g_balls[0].x = 0.5f, g_balls[0].y = 0.9f;   // 0.4: too far
    g_balls[1].x = 0.7f, g_balls[1].y = 0.5f;   // 0.2
    g_balls[2].x = 0.3f, g_balls[2].y = 0.5f;   // 0.2, not strictly nearer
    EXPECT_EQ(DESTINATIONBALLE(nullptr), 1);
    EXPECT_FLOAT_EQ(e().xdest, 0.7f);
    EXPECT_FLOAT_EQ(e().xsrc, 0.5f);

    // Both balls are now 0.35 away, which is out of range, so the answer is 0 and the marker in
    // xdest must survive.
    g_balls[1].x = 0.85f, g_balls[2].x = 0.15f;
    e().xdest = 0.123f;
    EXPECT_EQ(DESTINATIONBALLE(nullptr), 0);
    EXPECT_EQ(e().xdest, 0.123f);

    // An index of 20 is past the list: SUIVANTE answers 1 and leaves the target alone.
    e().indexliste = 20;
    EXPECT_EQ(SUIVANTE(nullptr), 1);
    EXPECT_EQ(e().xdest, 0.123f);
    e().indexliste = 3;
    e().waypoints[3] = {0.25f, 0.75f};
    EXPECT_EQ(SUIVANTE(nullptr), 0);
    EXPECT_EQ(e().xdest, 0.25f);
    EXPECT_EQ(e().ydest, 0.75f);
    // SUIVANTE does not advance the index. A caller that wants the next waypoint has to do so.
    EXPECT_EQ(e().indexliste, 3);

    // The target is random, so many draws are taken to test its range. The bound leaves a little
    // room for rounding above 0.99.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(NEWTARGET(nullptr), 0);
        EXPECT_TRUE(e().xdest >= 0.0f && e().xdest <= 0.9901f);
        EXPECT_TRUE(e().ydest >= 0.0f && e().ydest <= 0.9901f);
    }
    EXPECT_EQ(DESTINATIONRAQUETTE(nullptr), 1);
    EXPECT_EQ(e().xdest, g_paddle.x);
}

TEST_F(EnemyHost, DeadSlotIsLeftAlone)
{
    // Slot 0 still holds a record but is no longer live, so the functions must not write to it and
    // COLLISION reports nothing.
    g_enemy_count = 0;
    g_this_enemy = 0;
    e().xdest = 0.5f;
    NEWTARGET(nullptr);
    DESTINATIONRAQUETTE(nullptr);
    DESTINATION(nullptr);
    EXPECT_EQ(e().xdest, 0.5f);
    EXPECT_EQ(COLLISION(nullptr), -1);
}

// A script that calls every host function and writes a distinct value into
// each THIS field: word k of the record holds row k's value.
TEST_F(EnemyHost, EveryHostFunctionAndThisFieldThroughTheBinder)
{
    std::string code = "int calls;\nvoid LOOP()\n{\n"
                       "calls = COLLISION() + DESTINATION() + SUIVANTE() + NEWTARGET() + ORIENTATIONDESTINATION() + "
                       "ORIENTATIONRAQUETTE() + DESTINATIONRAQUETTE() + DESTINATIONBALLE() + COLLISION_HAUT_ECRAN;\n"
                       "calls = calls + DELTA_T + RAQUETTE.x + RAQUETTE.y;\n";
    for (int k = 0; k < ENEMY_THIS_ROWS; ++k) {
        if (std::strcmp(ENEMY_THIS_TABLE[k].name, "THIS.pointsdevie") == 0)
            continue;  // an assignment to a name holding "int" compiles to nothing
        // The assignments follow the host calls in the script, so nothing those calls write can
        // replace the values. Adding 1000 sets them apart from zeroed fields.
        code += std::string(ENEMY_THIS_TABLE[k].name) + " = " + std::to_string(k + 1000) + ";\n";
    }
    code += "}\n";
    ScriptProgram program;
    ASSERT_TRUE(creature_program_compile(program, code, ENEMY_HOST_TABLE, ENEMY_THIS_TABLE));
    g_ball_count = 0;
    program.loop->run(&g_enemies[0]);
    // The record is read as plain 32-bit words, so moving a field of Enemy without its table row
    // makes this fail.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(&g_enemies[0]);
    for (int k = 0; k < ENEMY_THIS_ROWS; ++k) {
        // The row the script does not assign.
        if (k == 59)
            continue;
        float value;
        // A float row stores the bits of a float and the others an integer, so each word is
        // decoded by its kind before comparing.
        if (ENEMY_THIS_TABLE[k].kind == THIS_FLOAT)
            std::memcpy(&value, &words[k], 4);
        else
            value = static_cast<float>(static_cast<int32_t>(words[k]));
        EXPECT_EQ(value, static_cast<float>(k + 1000)) << ENEMY_THIS_TABLE[k].name;
    }
}

}  // namespace
