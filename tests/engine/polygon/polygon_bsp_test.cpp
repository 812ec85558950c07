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

}  // namespace
