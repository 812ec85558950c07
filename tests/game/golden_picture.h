// Textures made by tests, and pictures drawn on the offscreen renderer
// compared with the golden pictures of tests/game/golden/.
#pragma once

#include "engine/renderer.h"
#include "tests/engine/renderer/back_buffer_pixels.h"
#include "tests/golden_picture_file.h"

#include <cstring>
#include <string>
#include <vector>

// The back buffer as opaque RGBA rows, top first; empty when it cannot be read.
inline std::vector<uint8_t> back_buffer_read()
{
    const std::vector<uint8_t> rgb = read_back_buffer(g_renderer);
    std::vector<uint8_t> rgba(rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        std::memcpy(&rgba[4 * i], &rgb[3 * i], 3);
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

// Texture id, size x size, from colour(x, y, rgba); flags as create_texture's.
template <typename F>
void make_texture(int id, int size, F colour, int flags = 0)
{
    std::vector<uint8_t> p(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            colour(x, y, &p[4 * (static_cast<size_t>(y) * size + x)]);
    g_renderer.create_texture(id, size, size, p.data(), size, size, flags);
}

inline void golden_picture_check(const char* name, const std::vector<uint8_t>& rgba, int w, int h)
{
    golden_picture_compare(std::string(GAME_SOURCE_DIR) + "/tests/game/golden/" + name, rgba, w, h);
}
