/*
 * Checks the lightning bolts from their geometry up to the device calls that draw them.
 * Subdivision fills a shared array of points between two ends, displacing midpoints by numbers
 * taken from g_thunder_cursor on; the strip mesh is then built for a given pair of ends. The list
 * of live bolts is tested for adding, removing, ageing and its capacity. Points, mesh, cursor and
 * list are globals, so each fixture calls thunder_init before its test, and the tests set the
 * cursor wherever a result depends on it.
 */
#include "game/thunder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/view_2d.h"
#include "game/game_state.h"
#include "tests/game/play_device_fixture.h"
#include "tests/game/game_test_support.h"

namespace {

class Thunder : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        thunder_init();
    }
};

Vec3 point(float x, float y, float z)
{
    Vec3 v;
    v.set(x, y, z);
    return v;
}

// Distance of p from the line through a and b.
float off_chord(const Vec3& p, const Vec3& a, const Vec3& b)
{
    // With d at unit length, the dot product below is the distance along the line to the foot of
    // the perpendicular. The two ends must differ for d to have a direction.
    Vec3 d = b.sub(a);
    d.normalize();
    const Vec3 ap = p.sub(a);
    const float along = ap.dot(d.x, d.y, d.z);
    Vec3 foot;
    foot.set_scaled(along, d);
    return ap.sub(foot).length();
}

TEST_F(Thunder, SubdivisionIsDeterministicAndStaysNearEachChord)
{
    const Vec3 from = point(0.1f, 0.2f, 1.0f);
    const Vec3 to = point(0.8f, 1.4f, 1.0f);
    // Both runs start from the same cursor, so they use the same random numbers and the points
    // must agree exactly, not just nearly.
    g_thunder_cursor = 100;
    thunder_subdivide(0, 33, from, to);
    Vec3 first[THUNDER_POINT_COUNT];
    std::copy(std::begin(g_thunder_points), std::end(g_thunder_points), first);
    g_thunder_cursor = 100;
    thunder_subdivide(0, 33, from, to);
    for (int i = 0; i < THUNDER_POINT_COUNT; ++i) {
        EXPECT_EQ(g_thunder_points[i].x, first[i].x);
        EXPECT_EQ(g_thunder_points[i].y, first[i].y);
    }
    EXPECT_EQ(g_thunder_points[0].x, from.x);
    EXPECT_EQ(g_thunder_points[33].y, to.y);
    // Every level: the midpoint J of (a, b) lies within L/9 of the chord
    // along each perpendicular, so within sqrt(2) L / 9 of it.
    struct Span { int a, b; };
    // A worklist that grows while it is walked: (0, 33) splits at 16 into (0, 16) and (16, 33),
    // and so on down to single steps. That makes 33 leaves and 32 splits, 65 spans in all, which
    // fit in 128.
    Span spans[128] = {{0, 33}};
    int n = 1;
    for (int i = 0; i < n; ++i) {
        const auto [a, b] = spans[i];
        // Neighbouring points have no midpoint between them.
        if (b - a <= 1) continue;
        const int j = (a + b) / 2;
        const Vec3& pa = g_thunder_points[a];
        const Vec3& pb = g_thunder_points[b];
        const float length = pb.sub(pa).length();
        EXPECT_LE(off_chord(g_thunder_points[j], pa, pb), std::sqrt(2.0f) * length / 9.0f + 1e-5f) << a << ' ' << b;
        spans[n++] = {a, j};
        spans[n++] = {j, b};
    }
}

TEST_F(Thunder, ZeroLengthBoltCollapsesOntoItsPoint)
{
    const Vec3 p = point(0.5f, 0.5f, 1.0f);
    thunder_strip_build(p, p);
    for (int v = 0; v < THUNDER_STRIP_VERTICES; ++v) {
        const Vec3& q = g_thunder_mesh.vertices[v].position;
        // A bolt of no length has no direction, and dividing by its length would give NaN or
        // infinity. This is checked first, and stops the test, so that the comparisons below mean
        // something.
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        EXPECT_FLOAT_EQ(q.x, 0.5f);
        EXPECT_FLOAT_EQ(q.y, 0.5f);
    }
}

TEST_F(Thunder, StripTopologyTextureAndPlane)
{
    // The 64 vertices are 32 pairs along the bolt; the 31 gaps between pairs take four faces each,
    // 124 in all.
    EXPECT_EQ(g_thunder_mesh.vertex_count, 64);
    EXPECT_EQ(g_thunder_mesh.face_count, 124);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(g_thunder_mesh.vertices[2 * k].uv0.u, 0.0f);
        EXPECT_EQ(g_thunder_mesh.vertices[2 * k + 1].uv0.u, 1.0f);
        EXPECT_EQ(g_thunder_mesh.vertices[2 * k + 1].uv0.v, 0.125f);
    }
    thunder_strip_build(point(0.2f, 0.3f, 0.1f), point(0.6f, 1.3f, 1.9f));
    // The ends were given depths of 0.1 and 1.9, but the strip lies flat at 2.5 whatever they are.
    for (int v = 0; v < 64; ++v) EXPECT_EQ(g_thunder_mesh.vertices[v].position.z, 2.5f);
    for (int f = 0; f < 124; ++f) EXPECT_EQ(g_thunder_mesh.faces[f].colour.w, 1.0f);
    thunder_init();  // a second call rebuilds the strip in place
    EXPECT_EQ(g_thunder_mesh.face_count, 124);
}

TEST_F(Thunder, ListAddRemoveAndAgeing)
{
    g_thunder_cursor = 40;
    ASSERT_TRUE(thunder_add(0, 0, 1, 1, 1, 1));
    ASSERT_TRUE(thunder_add(0.5f, 0, 1, 1, 1, 1));
    // Both bolts start at 40, so adding one does not move the cursor.
    EXPECT_EQ(g_thunderbolts[0].random_position, 40);
    EXPECT_EQ(g_thunderbolts[1].random_position, 40);
    thunder_add(0.7f, 0, 1, 1, 1, 1);
    thunder_remove(0);
    ASSERT_EQ(g_thunderbolt_count, 2);
    // The last bolt (0.7) has taken the freed slot 0 ahead of the one at 0.5, so removal does not
    // keep the order and an index held across it may name another bolt.
    EXPECT_FLOAT_EQ(g_thunderbolts[0].from.x, 0.7f);

    thunderbolts_clear();
    // Close enough to 1024 that the first step has to wrap.
    g_thunder_cursor = 1020;
    thunder_add(0, 0, 1, 1, 1, 1);
    for (int frame = 1; frame <= 8; ++frame) {
        thunderbolts_update(1.0f);
        if (frame == 3) {
            EXPECT_EQ(g_thunderbolts[0].random_position, 1020);
        }
        if (frame == 4) {
            // The position holds for three updates and moves on the fourth: 1020 + 16 = 1036,
            // which is 12 past 1024.
            EXPECT_EQ(g_thunderbolts[0].random_position, 12);
        }
    }
    // Eight updates of 1.0 at 0.1 each take the intensity from 1 to 0.2. The next one, of 2.5,
    // would take 0.25 more, so the bolt runs out and leaves the list.
    EXPECT_NEAR(g_thunderbolts[0].intensity, 0.2f, 1e-5f);
    thunderbolts_update(2.5f);
    EXPECT_EQ(g_thunderbolt_count, 0);

    while (g_thunderbolt_count < THUNDERBOLT_CAPACITY) ASSERT_TRUE(thunder_add(0, 0, 1, 1, 1, 1));
    // A full list refuses the bolt and keeps its count.
    EXPECT_FALSE(thunder_add(0, 0, 1, 1, 1, 1));
    EXPECT_EQ(g_thunderbolt_count, THUNDERBOLT_CAPACITY);
}

class ThunderDrawing : public PlayDeviceFixture {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        thunder_init();
    }
};

TEST_F(ThunderDrawing, OneBoltDrawsItsStripAdditivelyAndLeavesCullingOn)
{
    thunder_add(0.2f, 0.2f, 1.0f, 0.7f, 0.9f, 1.0f);
    g_renderer.begin_frame();
    // Cleared after begin_frame, so that only the calls of thunder_draw_all are searched and
    // counted.
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    thunder_draw_all();
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    const auto& calls = d3d9_trace_calls();
    const auto first_triangle = std::find(calls.begin(), calls.end(), "DrawPrimitive(4, 0, 1)");
    // Stops here if nothing was drawn, since first_triangle bounds the search for the blend state
    // below.
    ASSERT_NE(first_triangle, calls.end());
    // Each call draws one triangle of a triangle list, so the calls number the same as the strip's
    // faces.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawPrimitive(4, 0, 1)"), THUNDER_STRIP_FACES);
    // Additive (destination blend one) before the strip; culling back on
    // (counter-clockwise) at the end.
    EXPECT_NE(std::find(calls.begin(), first_triangle, "SetRenderState(20, 2)"), first_triangle);
    std::string last_cull;
    // Each match overwrites the one before, leaving the cull mode in force when drawing ended.
    for (const std::string& c : calls)
        if (c.rfind("SetRenderState(22, ", 0) == 0) last_cull = c;
    EXPECT_EQ(last_cull, "SetRenderState(22, 3)");
}

} // namespace
