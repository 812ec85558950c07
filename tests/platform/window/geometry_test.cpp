#include <gtest/gtest.h>

#include "platform/window/window_geometry.h"

namespace {

struct LetterboxCase {
    int drawable_width, drawable_height, backbuffer_width, backbuffer_height;
    RECT expected;
};

TEST(WindowGeometry, LetterboxKeepsTheAspectCentred)
{
    const LetterboxCase cases[] = {
        {800, 600, 800, 600, {0, 0, 800, 600}},           // same size
        {1920, 1080, 800, 600, {240, 0, 1680, 1080}},     // bars left and right
        {1280, 1024, 800, 600, {0, 32, 1280, 992}},       // bars top and bottom
        {640, 480, 1280, 1024, {20, 0, 620, 480}},        // scaled down
        {1024, 768, 0, 0, {0, 0, 1024, 768}},             // no back buffer yet
        {0, 0, 800, 600, {0, 0, 0, 0}},                   // no drawable
    };
    for (const LetterboxCase& c : cases) {
        RECT rect = window_letterbox(c.drawable_width, c.drawable_height, c.backbuffer_width, c.backbuffer_height);
        EXPECT_EQ(rect.left, c.expected.left) << c.drawable_width << "x" << c.drawable_height;
        EXPECT_EQ(rect.top, c.expected.top) << c.drawable_width << "x" << c.drawable_height;
        EXPECT_EQ(rect.right, c.expected.right) << c.drawable_width << "x" << c.drawable_height;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.drawable_width << "x" << c.drawable_height;
    }
}

TEST(WindowGeometry, DrawablePointsMapToBackbufferPixels)
{
    // 800x600 shown at 1.8x in a 1920x1080 drawable with 240-pixel bars.
    const RECT present = {240, 0, 1680, 1080};
    struct {
        double x, y;
        LONG bx, by;
    } cases[] = {
        {240, 0, 0, 0},        {960, 540, 400, 300},  {1679.9, 1079.9, 799, 599},
        {100, 500, 0, 277},    {1900, 1200, 799, 599}, {-5, -5, 0, 0},
    };
    for (const auto& c : cases) {
        POINT point = window_drawable_to_backbuffer(present, 800, 600, c.x, c.y);
        EXPECT_EQ(point.x, c.bx) << c.x << "," << c.y;
        EXPECT_EQ(point.y, c.by) << c.x << "," << c.y;
    }
}

TEST(WindowGeometry, PixelCentresMapBackToTheSamePixel)
{
    const RECT presents[] = {{240, 0, 1680, 1080}, {20, 0, 620, 480}, {0, 0, 800, 600}};
    for (const RECT& present : presents) {
        for (int x : {0, 1, 319, 320, 321, 799}) {
            double dx, dy;
            window_backbuffer_to_drawable(present, 800, 600, x, 240, &dx, &dy);
            POINT back = window_drawable_to_backbuffer(present, 800, 600, dx, dy);
            EXPECT_EQ(back.x, x) << present.left;
            EXPECT_EQ(back.y, 240) << present.left;
        }
    }
}

}  // namespace
