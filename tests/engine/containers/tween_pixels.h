// A tweened container and the pixels it draws halfway between its two key
// frames: one expected table that the tween tests of both renderer forms
// check, since one test program links one form only.
#pragma once

#include "engine/container.h"
#include "engine/render_steps.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "tests/engine/containers/container_fixture.h"

#include <cstring>
#include <vector>

// Key frame 0 is a quad over x -1..-0.6, key frame 1 one over x 0.2..1 (both
// over y -0.5..0.5, facing the viewer): halfway, x -0.4..0.2.
constexpr float TWEEN_FRAME0_LEFT = -1.0f, TWEEN_FRAME0_RIGHT = -0.6f;
constexpr float TWEEN_FRAME1_LEFT = 0.2f, TWEEN_FRAME1_RIGHT = 1.0f;
constexpr float TWEEN_HALF_HEIGHT = 0.5f;
constexpr float TWEEN_HALFWAY = 0.5f;
constexpr int TWEEN_TEXTURE = 4;

struct TweenPixel {
    const char* where;
    float x, y;  // clip coordinates
    uint32_t colour;
};

// The red material of the bound texture, lit head-on, where the halfway quad
// lies; black elsewhere, also where either key frame alone would lie.
constexpr TweenPixel TWEEN_HALFWAY_PIXELS[] = {
    {"key frame 0 alone", -0.8f, 0.0f, 0x000000},
    {"halfway, left edge", -0.38f, 0.0f, 0xFF0000},
    {"halfway, centre", -0.1f, 0.0f, 0xFF0000},
    {"halfway, near the top", -0.1f, 0.45f, 0xFF0000},
    {"halfway, right edge", 0.18f, -0.45f, 0xFF0000},
    {"right of halfway", 0.24f, 0.0f, 0x000000},
    {"above halfway", -0.1f, 0.56f, 0x000000},
    {"key frame 1 alone", 0.6f, 0.0f, 0x000000},
};

// Fills the container with the quad of key frame 0 in stream 0 and writes
// key frame 1's positions and normals into its second stream.
inline void fill_tween_container(VertexBufferContainer& tween)
{
    Object3D quad;
    screen_quad(quad, TWEEN_FRAME0_LEFT, TWEEN_FRAME0_RIGHT);
    for (int i = 0; i < 4; ++i)
        quad.vertices[i].position.y *= TWEEN_HALF_HEIGHT;
    tween.fill_from_object(quad, 0x8D | CONTAINER_EXTRA_STREAMS);
    ASSERT_EQ(tween.format, 5);
    ASSERT_EQ(tween.stream_count, 1);
    void* data = nullptr;
    ASSERT_EQ(render_lock(tween.streams[0], 0, 0, &data, 0), D3D_OK);
    constexpr int STRIDE = 32;
    for (int i = 0; i < 4; ++i) {
        Vec3 p = quad.vertices[i].position;
        p.x = p.x == TWEEN_FRAME0_LEFT ? TWEEN_FRAME1_LEFT : TWEEN_FRAME1_RIGHT;
        const float key[6] = {p.x, p.y, p.z, 0.0f, 0.0f, -1.0f};
        std::memcpy(static_cast<uint8_t*>(data) + i * STRIDE, key, sizeof key);
    }
    tween.streams[0]->Unlock();
    tween.tween_factor = TWEEN_HALFWAY;
}

// Lighting for the table: one white light along +z, no ambient, and the bound
// texture white with a red diffuse material.
inline void light_for_tween_pixels(Renderer& r)
{
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    ASSERT_EQ(r.create_square_texture(TWEEN_TEXTURE, 4, white.data(), 4, 1), TWEEN_TEXTURE);
    TextureMaterial::set_diffuse(r.texture_material(TWEEN_TEXTURE), 1.0f, 0.0f, 0.0f, 1.0f);
    r.bind_texture(TWEEN_TEXTURE);
    r.set_directional_light(0, 0, 0, 1, 1, 1, 1);
    r.enable_light(0);
    r.device->SetRenderState(D3DRS_LIGHTING, TRUE);
    r.device->SetRenderState(D3DRS_AMBIENT, 0);
}

// Checks the table; `pixel` reads 0xRRGGBB at a back-buffer pixel.
template <class PixelReader>
void expect_tween_halfway_pixels(PixelReader pixel)
{
    for (const TweenPixel& k : TWEEN_HALFWAY_PIXELS) {
        const int x = static_cast<int>((k.x + 1.0f) / 2.0f * SCREEN_W);
        const int y = static_cast<int>((1.0f - k.y) / 2.0f * SCREEN_H);
        const uint32_t got = pixel(x, y);
        EXPECT_EQ(got, k.colour) << k.where << std::hex << ": 0x" << got << ", expected 0x" << k.colour;
    }
}
