#include "platform/window/window_geometry.h"

#include <algorithm>
#include <cmath>

RECT window_letterbox(int drawable_width, int drawable_height, int backbuffer_width, int backbuffer_height)
{
    RECT rect = {0, 0, std::max(drawable_width, 0), std::max(drawable_height, 0)};
    if (drawable_width <= 0 || drawable_height <= 0 || backbuffer_width <= 0 || backbuffer_height <= 0) return rect;
    double scale = std::min(double(drawable_width) / backbuffer_width, double(drawable_height) / backbuffer_height);
    LONG width = std::min<LONG>(drawable_width, LONG(std::lround(backbuffer_width * scale)));
    LONG height = std::min<LONG>(drawable_height, LONG(std::lround(backbuffer_height * scale)));
    rect.left = (drawable_width - width) / 2;
    rect.top = (drawable_height - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return rect;
}

POINT window_drawable_to_backbuffer(RECT present, int backbuffer_width, int backbuffer_height, double x, double y)
{
    double width = present.right - present.left;
    double height = present.bottom - present.top;
    POINT point = {0, 0};
    if (width <= 0 || height <= 0 || backbuffer_width <= 0 || backbuffer_height <= 0) return point;
    double bx = std::floor((x - present.left) * backbuffer_width / width);
    double by = std::floor((y - present.top) * backbuffer_height / height);
    point.x = LONG(std::clamp(bx, 0.0, double(backbuffer_width - 1)));
    point.y = LONG(std::clamp(by, 0.0, double(backbuffer_height - 1)));
    return point;
}

void window_backbuffer_to_drawable(RECT present, int backbuffer_width, int backbuffer_height, int x, int y,
                                   double* out_x, double* out_y)
{
    double width = present.right - present.left;
    double height = present.bottom - present.top;
    if (backbuffer_width <= 0 || backbuffer_height <= 0) {
        *out_x = present.left + x;
        *out_y = present.top + y;
        return;
    }
    *out_x = present.left + (x + 0.5) * width / backbuffer_width;
    *out_y = present.top + (y + 0.5) * height / backbuffer_height;
}
