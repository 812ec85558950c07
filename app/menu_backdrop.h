// The backdrop of every front-end screen: soft-edged picture tiles over a
// bloom of their blurred copy, behind them either a fixed radial glow or a
// light show driven by the menu music, wrapped on a sphere around the camera.
#pragma once

#include <cstdint>

#include "engine/container.h"
#include "engine/mesh/object3d.h"

constexpr int BACKDROP_TILE_TEXTURES = 400;          // 400 + k: tile k, lightly blurred alpha
constexpr int BACKDROP_BLURRED_TILE_TEXTURES = 1700;  // 1700 + k: tile k, more blurred alpha
constexpr int BACKDROP_LAYER2_OFFSET = 1300;          // the second layer's ids from the first's
constexpr int BACKDROP_TILE_SIZE = 64;
constexpr int BACKDROP_TILE_MAP_ROWS = 16;
constexpr int BACKDROP_TILE_MAP_LENGTH = 96;
constexpr int BACKDROP_TILE_MAP_FILLED = 49;
constexpr int GLOW_WHITE_TEXTURE = 798;
constexpr int GLOW_FALLOFF_TEXTURE = 799;

// The colours of the glow and the light show behind the tiles: deep blues and
// violets with almost no green, so that the front end's text stays readable
// over every pulse, flash and beat (the bloom adds the blurred layer over
// twice again).
struct BackdropColour {
    float red, green, blue;
};
constexpr BackdropColour GLOW_GROUND = {0.0f, 0.0f, 0.06f};
constexpr BackdropColour GLOW_PULSE_A = {0.0f, 0.004f, 0.35f};
constexpr BackdropColour GLOW_PULSE_B = {0.03f, 0.0f, 0.3f};
constexpr BackdropColour GLOW_FLASH = {0.03f, 0.0f, 0.22f};
constexpr BackdropColour GLOW_BEAT = {0.0f, 0.0f, 0.6f};
constexpr BackdropColour GLOW_HALO = {0.01f, 0.004f, 0.3f};

// Rows of tile texture ids; the first 49 entries of each row are filled.
extern int g_backdrop_tile_map[BACKDROP_TILE_MAP_ROWS][BACKDROP_TILE_MAP_LENGTH];
// Tile pictures of the last build (0: no tiles are drawn).
extern int g_backdrop_tile_count;

struct BackdropGlowState {
    float spin = 0.0f;          // sphere rotation about x, radians
    float spin_speed = 0.03f;   // radians per frame factor, negated on each strong beat
    int left_level = 0;         // 100 - 1000 x meter / 32767: 100 in silence
    int right_level = 0;
    int previous_left = 0;
    int previous_right = 0;
    int smoothed = 10;          // running mean of the level
    int pulse_a = 0;            // the GLOW_PULSE_A pulse, 0..85
    int pulse_a_step = 5;
    int pulse_b = 0;            // the GLOW_PULSE_B pulse, 0..85
    int pulse_b_step = 5;
    float flash = 0.0f;         // fraction of the growing flash
    bool accumulate_in_second = false;  // feedback received by target 2 this run
};

extern BackdropGlowState g_glow_state;
// Where the light show ends: 13 the back buffer, 38 + t secondary target t.
extern int g_glow_target;
extern Object3D g_glow_sphere;
extern VertexBufferContainer g_glow_sphere_container;

// Over an RGBA picture: alpha clear at the centre and nearly opaque at the
// rim, with a step at half the radius; colours unchanged.
void backdrop_tile_alpha(uint8_t* rgba, int width, int height);
// One blur pass of the alpha: the mean of each texel and its right, lower and
// lower-right neighbours; at the right and bottom borders a missing neighbour
// keeps the value used for the previous texel.
void backdrop_blur_alpha(uint8_t* rgba, int width, int height);

// Makes the tile textures of background set 5 and the tile map (again after
// each game: the level reuses the ids).
void backdrop_tiles_build();
void backdrop_tiles_free();
// The glow textures and the light show's sphere.
void backdrop_glow_create();
void backdrop_glow_free();

// The whole backdrop of one front-end frame.
void backdrop_draw();
void backdrop_tiles_draw();
void backdrop_tiles_draw_layer2(int target_code);
// One run of the light show; nothing without secondary targets.
void backdrop_glow_render(float step);
