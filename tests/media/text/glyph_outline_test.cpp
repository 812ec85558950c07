/*
 * Checks how glyph contours of on-curve and control points become plain vertices. Whole contours
 * go through flatten_contour, covering each kind of starting point and an empty contour, while a
 * single curve goes straight to conic_flatten, which appends to the caller's vector. Vertices are
 * compared exactly, which works because all expected coordinates are exact binary fractions.
 */
#include "media/text/glyph_outline.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<float, float>>;

TEST(GlyphOutline, CurvesPassThroughTheirOnCurvePointsWhereverTheContourStarts)
{
    // Two steps per curve: a curve gives its start and its midpoint
    // B(0.5) = (start + 2 control + end) / 4, never its control point.
    struct Case {
        const char* name;
        std::vector<OutlinePoint> points;
        Points vertices;
    } cases[] = {
        {"straight segments only", {{0, 0, true}, {0, 10, true}, {10, 10, true}, {10, 0, true}},
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"curve right after the first point", {{0, 0, true}, {0, 10, false}, {10, 10, true}, {10, 0, true}},
         {{0, 0}, {2.5f, 7.5f}, {10, 10}, {10, 0}}},
        {"first point off the curve: the walk starts at the last",
         {{0, 10, false}, {10, 10, true}, {10, 0, true}, {0, 0, true}},
         {{0, 0}, {2.5f, 7.5f}, {10, 10}, {10, 0}}},
        {"two control points in a row meet at their midpoint",
         {{0, 0, true}, {0, 10, false}, {10, 10, false}, {10, 0, true}},
         {{0, 0}, {1.25f, 7.5f}, {5, 10}, {8.75f, 7.5f}, {10, 0}}},
        {"no point on the curve: it starts between the last and the first",
         {{10, 0, false}, {0, 10, false}, {-10, 0, false}, {0, -10, false}},
         {{5, -5}, {7.5f, 0}, {5, 5}, {0, 7.5f}, {-5, 5}, {-7.5f, 0}, {-5, -5}, {0, -7.5f}}},
        {"no point at all", {}, {}},
    };
    for (const Case& c : cases) {
        Points got;
        // Each curve or line emits its start but not its end, so a closed contour repeats no
        // vertex.
        for (const OutlinePoint& v : flatten_contour(c.points, 2.0f)) got.push_back({v.x, v.y});
        EXPECT_EQ(got, c.vertices) << c.name;
    }
}

TEST(GlyphOutline, MoreStepsCutEachCurveFinerAndLeaveTheEndToTheNextPiece)
{
    std::vector<OutlinePoint> out;
    conic_flatten({0, 0, true}, {0, 8, false}, {8, 8, true}, 4.0f, out);
    // At t = 0.25, x = 0.0625 x 8 = 0.5 and y = 0.375 x 8 + 0.0625 x 8 = 3.5. The end (8,8) is
    // left out for the next piece to emit.
    const Points expected = {{0, 0}, {0.5f, 3.5f}, {2, 6}, {4.5f, 7.5f}};
    Points got;
    for (const OutlinePoint& v : out) got.push_back({v.x, v.y});
    EXPECT_EQ(got, expected);
}

}  // namespace
