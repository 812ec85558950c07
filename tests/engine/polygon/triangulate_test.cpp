#include "engine/polygon/triangulate.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/polygon/polygon_fixture.h"

namespace {

const Vec3 NORMAL = {0.0f, 0.0f, 1.0f};

struct Output {
    std::vector<ObjectVertex> vertices;
    std::vector<OutputTriangle> triangles;
    int32_t vertex_count = 0;
    int32_t triangle_count = 0;
    TriangleSink sink;

    explicit Output(int32_t room = 64)
        : vertices(size_t(room)), triangles(size_t(room)),
          sink{vertices.data(), triangles.data(), vertex_count, triangle_count, room, room}
    {
    }

    // Twice the signed area of a triangle in the xy plane (negative: clockwise).
    float signed_area(const OutputTriangle& t) const
    {
        Vec3 a = vertices[size_t(t.corner[0])].position, b = vertices[size_t(t.corner[1])].position,
             c = vertices[size_t(t.corner[2])].position;
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    float total_area() const
    {
        float sum = 0;
        for (int32_t i = 0; i < triangle_count; ++i) sum += signed_area(triangles[size_t(i)]);
        return -0.5f * sum;
    }
    bool all_clockwise() const
    {
        for (int32_t i = 0; i < triangle_count; ++i)
            if (signed_area(triangles[size_t(i)]) > 1e-6f) return false;
        return true;
    }
};

void run(PolygonFixture& f, ContourList& contours, Output& out, int32_t user0 = 0, int32_t user1 = 0,
         uint8_t tag = 0)
{
    triangulate_contours(f.vertices.data(), contours, NORMAL, out.sink, user0, user1, tag);
}

Contour* add_contour(PolygonFixture& f, ContourList& contours, std::initializer_list<std::pair<float, float>> points)
{
    Contour* c = contours.append(new Contour);
    f.contour(c->vertices, points);
    return c;
}

TEST(TriangulateTest, ConvexSquareIsTheFanFromItsFirstVertex)
{
    PolygonFixture f;
    ContourList contours;
    add_contour(f, contours, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Output out;
    run(f, contours, out, 7, -3, 42);
    ASSERT_EQ(out.vertex_count, 4);
    ASSERT_EQ(out.triangle_count, 2);
    const OutputTriangle& a = out.triangles[0];
    const OutputTriangle& b = out.triangles[1];
    EXPECT_EQ((std::vector<int32_t>{a.corner[0], a.corner[1], a.corner[2]}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ((std::vector<int32_t>{b.corner[0], b.corner[1], b.corner[2]}), (std::vector<int32_t>{0, 2, 3}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out.triangles[size_t(i)].user0, 7);
        EXPECT_EQ(out.triangles[size_t(i)].user1, -3);
        EXPECT_EQ(out.triangles[size_t(i)].tag, 42);
        EXPECT_EQ(out.triangles[size_t(i)].group, 0);
    }
    EXPECT_FLOAT_EQ(out.vertices[2].uv0.u, 0.5f);  // texture coordinates are carried over
    EXPECT_EQ(contours.count, 0);
}

TEST(TriangulateTest, SimplificationDropsRepeatedStraightAndSpikeVertices)
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<float, float>> points;
        float dropped_y;  // the y of the dropped vertex, which no output vertex may have
        int32_t vertex_count;
    } cases[] = {
        {"repeated", {{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}}, -1, 4},
        {"straight", {{0, 0}, {0, 0.5f}, {0, 1}, {1, 1}, {1, 0}}, 0.5f, 4},
        // Only the tip, where the contour turns back, goes; its base stays for the ear loop.
        {"spike", {{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 3}, {0.5f, 1}, {1, 1}, {1, 0}}, 3, 6},
    };
    for (const Case& c : cases) {
        PolygonFixture f;
        ContourList contours;
        add_contour(f, contours, c.points);
        Output out;
        run(f, contours, out);
        EXPECT_EQ(out.vertex_count, c.vertex_count) << c.name;
        for (int32_t i = 0; i < out.vertex_count; ++i)
            EXPECT_NE(out.vertices[size_t(i)].position.y, c.dropped_y) << c.name;
        EXPECT_NEAR(out.total_area(), 1.0f, 1e-5f) << c.name;
        EXPECT_TRUE(out.all_clockwise()) << c.name;
    }
}

TEST(TriangulateTest, ReflexCornerIsCutOnlyWhereTheDiagonalStaysInside)
{
    PolygonFixture f;
    ContourList contours;
    // An L: a 2x2 square less its top-right unit square, clockwise seen from +z.
    add_contour(f, contours, {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    Output out;
    run(f, contours, out);
    EXPECT_EQ(out.vertex_count, 6);
    EXPECT_EQ(out.triangle_count, 4);
    EXPECT_NEAR(out.total_area(), 3.0f, 1e-5f);
    EXPECT_TRUE(out.all_clockwise());
}

TEST(TriangulateTest, HoleIsBridgedAndItsAreaLeftOpen)
{
    PolygonFixture f;
    ContourList contours;
    add_contour(f, contours, {{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    // The hole runs the other way round.
    add_contour(f, contours, {{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    Output out;
    run(f, contours, out);
    EXPECT_EQ(out.vertex_count, 8);     // bridge ends appear once among the output vertices
    EXPECT_EQ(out.triangle_count, 8);   // 10 merged corners - 2
    EXPECT_NEAR(out.total_area(), 16.0f - 4.0f, 1e-4f);
    EXPECT_TRUE(out.all_clockwise());
    EXPECT_EQ(contours.count, 0);
}

TEST(TriangulateTest, TwoHolesAndATinyOne)
{
    PolygonFixture f;
    ContourList contours;
    add_contour(f, contours, {{0, 0}, {0, 3}, {6, 3}, {6, 0}});
    add_contour(f, contours, {{1, 1}, {2, 1.2f}, {2.2f, 2}, {1, 1.8f}});             // area 0.86
    add_contour(f, contours, {{4, 0.5f}, {5.1f, 0.9f}, {5, 2.3f}, {3.8f, 2}});       // area 1.72
    add_contour(f, contours, {{3, 1.5f}, {3.005f, 1.5f}, {3.005f, 1.505f}});  // every edge under 0.01: dropped
    Output out;
    run(f, contours, out);
    EXPECT_EQ(out.vertex_count, 12);
    EXPECT_EQ(out.triangle_count, 14);  // 12 corners + 2 x 2 bridge repeats - 2
    EXPECT_NEAR(out.total_area(), 18.0f - 0.86f - 1.72f, 1e-4f);
    EXPECT_TRUE(out.all_clockwise());
}

TEST(TriangulateTest, DegenerateInputsGiveNothingAndNeverOverrun)
{
    PolygonFixture f;
    ContourList contours;
    add_contour(f, contours, {{0, 0}, {1, 1}});
    Output out;
    run(f, contours, out);
    EXPECT_EQ(out.vertex_count, 0);
    EXPECT_EQ(out.triangle_count, 0);

    // Room for three vertices and one triangle: the rest is dropped.
    PolygonFixture g;
    ContourList more;
    add_contour(g, more, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    Output small;
    small.sink.vertex_capacity = 3;
    small.sink.triangle_capacity = 1;
    run(g, more, small);
    EXPECT_EQ(small.vertex_count, 3);
    EXPECT_EQ(small.triangle_count, 1);

    // Contours made of points only have no outline to choose.
    PolygonFixture h;
    ContourList points;
    add_contour(h, points, {{1, 1}, {1, 1}, {1, 1}});
    add_contour(h, points, {{2, 2}, {2, 2}, {2, 2}});
    Output none;
    run(h, points, none);
    EXPECT_EQ(none.triangle_count, 0);
    EXPECT_EQ(points.count, 0);
}

TEST(TriangulateTest, LongContoursAreCutToTheEnd)
{
    // A comb of 40 teeth, 160 vertices, every gap a reflex corner pair: far
    // more ear-loop steps than a fixed small budget allows.
    PolygonFixture f;
    ContourList contours;
    Contour* comb = contours.append(new Contour);
    const int teeth = 40;
    std::vector<std::pair<float, float>> points = {{0, 0}, {0, 2}};
    for (int k = 0; k + 1 < teeth; ++k) {
        float x = float(2 * k + 1);
        points.insert(points.end(), {{x, 2}, {x, 1}, {x + 1, 1}, {x + 1, 2}});
    }
    points.insert(points.end(), {{float(2 * teeth - 1), 2}, {float(2 * teeth - 1), 0}});
    for (auto [x, y] : points) f.contour(comb->vertices, {{x, y}});
    Output out(256);
    run(f, contours, out);
    EXPECT_EQ(out.vertex_count, 4 * teeth);
    EXPECT_EQ(out.triangle_count, 4 * teeth - 2);
    EXPECT_NEAR(out.total_area(), float(teeth) + float(2 * teeth - 1), 1e-3f);
    EXPECT_TRUE(out.all_clockwise());
}

TEST(TriangulateTest, NoBridgeRunsStraightOnFromAnEdge)
{
    // A serif capital A (outline units, 8192 to the unit): the left side of
    // its triangular hole nearly continues the inner edges of the left leg,
    // so the shortest bridge, from the crossbar's corner to the hole's corner,
    // would go straight on along them; simplification would then drop its
    // ends and lay it over the leg's edge.
    const float unit = 1.0f / 8192.0f;
    PolygonFixture f;
    ContourList contours;
    Contour* outer = contours.append(new Contour);
    Contour* hole = contours.append(new Contour);
    const std::vector<std::pair<int, int>> outer_points = {
        {5997, 0},    {3826, 0},    {3826, 426},  {4489, 426},  {3990, 1737}, {1475, 1737},
        {975, 426},   {1630, 426},  {1630, 0},    {-49, 0},     {-49, 426},   {475, 426},
        {2605, 5972}, {3277, 5972}, {5407, 426},  {5997, 426}};
    const std::vector<std::pair<int, int>> hole_points = {{3834, 2163}, {2736, 5005}, {1638, 2163}};
    auto twice_area = [&](const std::vector<std::pair<int, int>>& points) {
        double sum = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            auto [x0, y0] = points[i];
            auto [x1, y1] = points[(i + 1) % points.size()];
            sum += double(x0) * y1 - double(x1) * y0;
        }
        return sum * unit * unit;
    };
    for (auto [x, y] : outer_points) f.contour(outer->vertices, {{float(x) * unit, float(y) * unit}});
    for (auto [x, y] : hole_points) f.contour(hole->vertices, {{float(x) * unit, float(y) * unit}});
    Output out(64);
    run(f, contours, out);
    const double expected = -(twice_area(outer_points) + twice_area(hole_points)) / 2;
    EXPECT_NEAR(out.total_area(), expected, 1e-4 * expected);
    EXPECT_TRUE(out.all_clockwise());
}

TEST(TriangulateTest, AnEarSeesAVertexJustInsideAnyOfItsEdgesOrInItsSharpCorner)
{
    struct Case {
        const char* name;
        std::pair<float, float> corners[3];  // prev, cur, next, clockwise
        std::pair<float, float> vertex;
        bool inside;
    } cases[] = {
        {"half a thousandth inside the diagonal", {{0, 0}, {0, 1}, {1, 1}}, {0.5f, 0.5007f}, true},
        {"half a thousandth outside it", {{0, 0}, {0, 1}, {1, 1}}, {0.5f, 0.4993f}, false},
        // The edges along the contour may be diagonals of ears cut before.
        {"half a thousandth inside an edge", {{0, 0}, {0, 1}, {1, 1}}, {0.0005f, 0.5f}, true},
        {"on that edge", {{0, 0}, {0, 1}, {1, 1}}, {0.0f, 0.5f}, false},
        // A sharp corner 0.05 wide: 0.0008 from its right edge is well inside.
        {"in a thin ear's sharp corner", {{0, 0}, {0, 1}, {0.05f, 0}}, {0.0042f, 0.9f}, true},
        {"just outside that corner", {{0, 0}, {0, 1}, {0.05f, 0}}, {0.0052f, 0.9f}, false},
    };
    for (const Case& c : cases) {
        PolygonFixture f;
        IndexList list;
        f.contour(list, {c.corners[0], c.corners[1], c.corners[2], c.vertex});
        EXPECT_EQ(triangle_contains_contour_vertex(f.vertices.data(), list, NORMAL, 0, 1, 2), c.inside) << c.name;
    }
}

}  // namespace
