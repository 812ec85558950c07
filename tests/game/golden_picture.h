// Textures made by tests, and pictures drawn on the offscreen renderer
// compared with the golden pictures of tests/game/golden/.
#pragma once

#include "engine/renderer.h"
#include "tests/golden_picture_file.h"

#include <cstring>
#include <string>
#include <vector>

// The back buffer as opaque RGBA rows, top first; empty when it cannot be read.
inline std::vector<uint8_t> back_buffer_read(int w, int h)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    D3DLOCKED_RECT locked = {};
    if (FAILED(g_renderer.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
            uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * w + x)];
            p[0] = static_cast<uint8_t>(v >> 16);
            p[1] = static_cast<uint8_t>(v >> 8);
            p[2] = static_cast<uint8_t>(v);
            p[3] = 255;
        }
    g_renderer.back_surface->UnlockRect();
    return rgba;
}

// Texture id, size x size, from colour(x, y, rgba).
template <typename F>
void make_texture(int id, int size, F colour)
{
    std::vector<uint8_t> p(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            colour(x, y, &p[4 * (static_cast<size_t>(y) * size + x)]);
    g_renderer.create_texture(id, size, size, p.data(), size, size, 0);
}

inline void golden_picture_check(const char* name, const std::vector<uint8_t>& rgba, int w, int h)
{
    golden_picture_compare(std::string(GAME_SOURCE_DIR) + "/tests/game/golden/" + name, rgba, w, h);
}
