// Generated cloud pictures: a midpoint-displacement plasma that wraps at its
// edges. Draws come from the C library's shared generator (std::rand), so
// each picture differs; seeding it with std::srand repeats a picture.
#pragma once

#include <cstdint>
#include <vector>

// Largest cloud side: clouds are stretched or tiled over the screen, so a
// few hundred pixels serve; the cap keeps a damaged file from asking for
// hundreds of megabytes.
constexpr int CLOUDS_MAX_SIDE = 2048;

// The (w + 1) x (h + 1) height grid (row length w + 1); row h repeats row 0
// and column w repeats column 0. Empty for sizes outside 1..CLOUDS_MAX_SIDE.
std::vector<uint8_t> clouds_height_grid(int w, int h);
// w x h RGBA pixels (malloc'd): grid value v tinted to (v r / 255, v g / 255,
// v b / 255), alpha 255. Null for a refused size.
uint8_t* clouds_generate(int w, int h, int r, int g, int b);
