#include "engine/polygon/polygon_bsp.h"

#include <gtest/gtest.h>

#include "tests/engine/polygon/polygon_fixture.h"

namespace {

bool excludes(PolygonFixture& f, IndexList& contour, std::initializer_list<std::pair<float, float>> points)
{
    IndexList list;
    f.contour(list, points);
    return contour_excludes_points(contour, f.vertices.data(), 0, 0, 1, list);
}

TEST(PolygonBspTest, ClassifiesPointsAgainstAClockwiseSquare)
{
    PolygonFixture f;
    IndexList square;
    f.contour(square, {{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    EXPECT_FALSE(excludes(f, square, {{1, 1}}));
    EXPECT_TRUE(excludes(f, square, {{3, 1}}));
    EXPECT_TRUE(excludes(f, square, {}));
    EXPECT_FALSE(excludes(f, square, {{5, 5}, {1, 1}, {-1, 0}}));  // one point inside is enough
    EXPECT_FALSE(excludes(f, square, {{0, 1}}));                    // on the first edge's plane: the back side
}

TEST(PolygonBspTest, ConcaveNotchIsOutsideAndWindingReversesAnswers)
{
    PolygonFixture f;
    IndexList l_shape;
    f.contour(l_shape, {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    EXPECT_TRUE(excludes(f, l_shape, {{1.5f, 1.5f}}));
    EXPECT_FALSE(excludes(f, l_shape, {{0.5f, 1.5f}}));

    IndexList reversed;
    f.contour(reversed, {{2, 0}, {2, 2}, {0, 2}, {0, 0}});
    EXPECT_TRUE(excludes(f, reversed, {{1, 1}}));
    EXPECT_FALSE(excludes(f, reversed, {{3, 1}}));
}

TEST(PolygonBspTest, ThinStemsAndNarrowSlitsAreToldApart)
{
    // A square cut by a slit half a hundredth wide from the top down to 0.2:
    // the edges on either side of the slit lie closer than a hundredth.
    PolygonFixture f;
    IndexList slit;
    f.contour(slit, {{0, 0}, {0, 1}, {0.4975f, 1}, {0.4975f, 0.2f}, {0.5025f, 0.2f}, {0.5025f, 1}, {1, 1}, {1, 0}});
    EXPECT_TRUE(excludes(f, slit, {{0.5f, 0.6f}, {0.5f, 0.95f}}));  // in the slit
    EXPECT_FALSE(excludes(f, slit, {{0.25f, 0.5f}}));
    EXPECT_FALSE(excludes(f, slit, {{0.75f, 0.5f}}));
    EXPECT_FALSE(excludes(f, slit, {{0.496f, 0.6f}}));  // in the stem beside the slit
    EXPECT_FALSE(excludes(f, slit, {{0.504f, 0.6f}}));
    EXPECT_FALSE(excludes(f, slit, {{0.5f, 0.1f}}));    // below it

    // A stem half a hundredth thick: every point along it is inside.
    IndexList stem;
    f.contour(stem, {{0, 0}, {0, 0.005f}, {1, 0.005f}, {1, 0}});
    IndexList points;
    for (int i = 1; i < 10; ++i) f.contour(points, {{0.1f * float(i), 0.0025f}});
    EXPECT_EQ(contour_points_inside(stem, f.vertices.data(), 0, 0, 1, points), 9);
}

}  // namespace
