// The DEF rectangles of a sprite description file, as pixel boxes, so that
// the pictures are painted where the description says the sprites are.
#pragma once

#include <filesystem>
#include <vector>

struct PixelBox {
    int index;           // BOX:N
    int x0, y0, x1, y1;  // pixels, x1 and y1 exclusive
};

// origin_x, origin_y: what the game's reader subtracts from DEF corners.
std::vector<PixelBox> sheet_boxes(const std::filesystem::path& description, int origin_x, int origin_y);
// The rectangles the game draws: its reader subtracts the origin from the far
// corner only.
std::vector<PixelBox> sheet_drawn_boxes(const std::filesystem::path& description, int origin_x, int origin_y);
