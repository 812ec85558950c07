// Soft drop shadows of sprite sheets: the sheet's alpha, blurred and darkened.
#pragma once

#include <cstdint>
#include <vector>

constexpr int SHADOW_MAP_SIZE = 256;

// Takes a 256 x 256 RGBA picture and returns its 256 x 256 RGBA shadow:
// black, with the source alpha blurred 20 times and remapped to at most 190.
std::vector<uint8_t> shadow_map_make(const uint8_t* rgba);
