/*
 * Reads numbered rectangles from a text description and shifts them by an origin. Both functions
 * use the same parser, so a description without rectangles throws in either.
 */
#include "tools/make_data/sheet_boxes.h"

#include "tools/make_data/make_data.h"

#include <cstdio>
#include <sstream>
#include <string>

std::vector<PixelBox> sheet_boxes(const std::filesystem::path& description, int origin_x, int origin_y)
{
    const std::vector<uint8_t> bytes = read_source(description);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::vector<PixelBox> boxes;
    int index = -1;
    for (std::string line; std::getline(text, line);) {
        int a, b, c, d;
        // The index carries over to the DEF lines that follow, and is -1 before the first BOX
        // line.
        if (std::sscanf(line.c_str(), "BOX:%d", &a) == 1) index = a;
        if (std::sscanf(line.c_str(), "DEF=(%d,%d),(%d,%d)", &a, &b, &c, &d) == 4)
            boxes.push_back({index, a - origin_x, b - origin_y, c - origin_x, d - origin_y});
    }
    if (boxes.empty()) throw DataError(description.string() + ": no DEF rectangle");
    return boxes;
}

std::vector<PixelBox> sheet_drawn_boxes(const std::filesystem::path& description, int origin_x, int origin_y)
{
    // Parsed with a zero origin so that only x1 and y1 move below.
    std::vector<PixelBox> boxes = sheet_boxes(description, 0, 0);
    for (PixelBox& b : boxes) {
        b.x1 -= origin_x;
        b.y1 -= origin_y;
    }
    return boxes;
}
