/*
 * Pins down the six-point paddle outline and the collision code built on it, in units where y
 * grows downwards. The first tests check corners, single edges and point containment; the later
 * ones run ball steps through ball_paddle_collide, which returns 0 for a miss, 1 for a crossed
 * edge and 2 for a ball already inside. The details come back in the g_hit_ globals, and the
 * ball's velocity has to be in g_hit_vx and g_hit_vy before the call.
 */
#include "game/paddle_outline.h"

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"

namespace {

class PaddleOutlineTest : public GameTest {
protected:
    Paddle paddle{0.5f, 3.0f, 0.0f, 0.0f, 0, 0.0f, 1.0f, 1.0f, 0.5f};
    // Half the outline's width, 0.0507, so the resting paddle spans x 0.4493 to 0.5507.
    static constexpr float HALF = 0.05f * 1.014583333f;
};

TEST_F(PaddleOutlineTest, VerticesFollowTheWidthAndStretchOverTheMove)
{
    OutlinePoint v[6];
    paddle_outline_vertices(paddle, 0.0f, v);
    EXPECT_NEAR(v[0].x, 0.5f - HALF, 1e-6);
    EXPECT_NEAR(v[3].x, 0.5f + HALF, 1e-6);
    EXPECT_NEAR(HALF, 0.0507f, 1e-4);
    EXPECT_FLOAT_EQ(v[1].y, 3.0f);
    EXPECT_FLOAT_EQ(v[4].y, 3.05f);

    // The trailing end stays at prev_x while the leading end goes with x: the outline covers
    // 0.2493 to 0.5507.
    paddle.prev_x = 0.3f;  // moved right by 0.2
    paddle_outline_vertices(paddle, 0.0f, v);
    EXPECT_NEAR(v[3].x, 0.5f + HALF, 1e-6);
    EXPECT_NEAR(v[0].x, 0.3f - HALF, 1e-6);
    EXPECT_NEAR(v[2].x, 0.5f + 0.04f * 1.014583333f, 1e-6);

    paddle.prev_x = 0.7f;  // moved left
    paddle_outline_vertices(paddle, 0.0f, v);
    EXPECT_NEAR(v[3].x, 0.7f + HALF, 1e-6);
    EXPECT_NEAR(v[0].x, 0.5f - HALF, 1e-6);
}

TEST_F(PaddleOutlineTest, EdgesAndInsideAreStrictWhereTheyShouldBe)
{
    // Ends exactly on the top edge's line: no hit.
    EXPECT_EQ(paddle_edge_hit(paddle, 0.5f, 2.9f, 0.5f, 3.0f, 1), 0);
    // Falling through the top edge.
    ASSERT_EQ(paddle_edge_hit(paddle, 0.5f, 2.99f, 0.5f, 3.01f, 1), 1);
    EXPECT_NEAR(g_hit_x, 0.5f, 1e-6);
    EXPECT_NEAR(g_hit_y, 3.0f, 1e-5);
    EXPECT_NEAR(g_hit_nx, 0.0f, 1e-6);
    EXPECT_NEAR(g_hit_ny, -1.0f, 1e-6);
    // The same step against edge 6 gives 0, as the last argument picks the edge to test.
    EXPECT_EQ(paddle_edge_hit(paddle, 0.5f, 2.99f, 0.5f, 3.01f, 6), 0);

    EXPECT_EQ(paddle_contains(paddle, 0.5f, 3.0f), 1);  // on the top edge
    EXPECT_EQ(paddle_contains(paddle, 0.5f, 3.02f), 1);
    EXPECT_EQ(paddle_contains(paddle, 0.5f, 2.99f), 0);
    EXPECT_EQ(paddle_contains(paddle, 0.5f - HALF - 0.001f, 3.03f), 0);

    const float left = 0.5f - HALF;
    // The first argument carries the left side 0.01 further out: 0.009 beyond the tip is inside,
    // 0.02 is not.
    EXPECT_EQ(paddle_contains_moving(0.01f, paddle, left - 0.009f, 3.03f), 1);
    EXPECT_EQ(paddle_contains_moving(0.01f, paddle, left - 0.02f, 3.03f), 0);
}

TEST_F(PaddleOutlineTest, BallInsideTheOutlinePushesThePaddleBack)
{
    struct Case {
        int freeze, invert;
        float x, y_offset;
    };
    const float vx = 0.02f, vy = 0.01f;
    g_substep_factor = 0.5f;
    // The paddle is set back by velocity times substep factor, 0.02 * 0.5 = 0.01 in x. A frozen
    // paddle stays put, and an inverted one gets the opposite sign.
    const Case cases[] = {
        {0, 0, 0.5f - vx * 0.5f, -vy * 0.5f},
        {10, 0, 0.5f, 0.0f},
        {0, 10, 0.5f + vx * 0.5f, vy * 0.5f},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, since the call changes x and y_offset.
        Paddle p = paddle;
        p.vx = vx;
        p.vy = vy;
        g_freeze_timer = c.freeze;
        g_invert_timer = c.invert;
        g_hit_vx = 0.0f;
        g_hit_vy = 0.02f;
        EXPECT_EQ(ball_paddle_collide(p, 0.5f, 3.01f, 0.5f, 3.02f), 2);
        EXPECT_NEAR(p.x, c.x, 1e-6);
        EXPECT_NEAR(p.y_offset, c.y_offset, 1e-6);
        EXPECT_FLOAT_EQ(g_hit_x, 0.5f);
        EXPECT_FLOAT_EQ(g_hit_y, 3.01f);
        EXPECT_FLOAT_EQ(g_hit_dot, g_hit_vx * g_hit_nx + g_hit_vy * g_hit_ny);
    }
}

TEST_F(PaddleOutlineTest, APaddleMovingDownTurnsLowHitsDownwards)
{
    paddle.vy = 0.01f;
    g_freeze_timer = 1;
    g_hit_vx = 0.0f;
    g_hit_vy = -0.03f;
    // Into the lower part of the outline from below.
    EXPECT_EQ(ball_paddle_collide(paddle, 0.5f, 3.06f, 0.5f, 3.04f), 1);
    EXPECT_FLOAT_EQ(g_hit_nx, 0.0f);
    EXPECT_FLOAT_EQ(g_hit_ny, 1.0f);
    EXPECT_FLOAT_EQ(g_hit_dot, -0.03f);
    // A hit on the top line keeps its normal.
    EXPECT_EQ(ball_paddle_collide(paddle, 0.5f, 2.99f, 0.5f, 3.01f), 1);
    EXPECT_FLOAT_EQ(g_hit_ny, -1.0f);
    // g_hit_vy still holds -0.03, so its product with the normal's -1 is +0.03, although this step
    // runs downwards.
    EXPECT_FLOAT_EQ(g_hit_dot, 0.03f);
    EXPECT_EQ(ball_paddle_collide(paddle, 0.1f, 2.99f, 0.1f, 3.01f), 0);
}

TEST_F(PaddleOutlineTest, AFastPaddleCatchesABallAnywhereAlongItsMove)
{
    paddle.prev_x = 0.3f;
    for (float x : {0.27f, 0.3f, 0.4f, 0.5f, 0.53f}) {
        Paddle p = paddle;
        EXPECT_EQ(ball_paddle_collide(p, x, 2.98f, x, 3.005f), 1) << x;
        EXPECT_NEAR(g_hit_ny, -1.0f, 1e-5) << x;
    }
    Paddle p = paddle;
    // x 0.2 lies left of the stretched outline's tip at 0.2493.
    EXPECT_EQ(ball_paddle_collide(p, 0.2f, 2.98f, 0.2f, 3.005f), 0);
}

}  // namespace
