// The paddle's five-piece 3D model and its ice block, loaded once at start-up:
// two end caps, two stretching sides and a centre, with textures 1000..1008.
#pragma once

#include "engine/container.h"

struct Object3D;

// The five pieces in drawing order, then the ice block.
enum PaddlePart {
    PADDLE_CAP_FIRST,   // "couvercle0"
    PADDLE_SIDE_FIRST,  // "cote_gauch"
    PADDLE_CENTRE,      // "centre"
    PADDLE_SIDE_SECOND, // "cote_droit"
    PADDLE_CAP_SECOND,  // "couvercle_"
    PADDLE_PART_COUNT
};

constexpr int PADDLE_TEXTURE_CENTRE = 1000;
constexpr int PADDLE_TEXTURE_WHITE = 1001;
constexpr int PADDLE_TEXTURE_BLUE = 1002;
constexpr int PADDLE_TEXTURE_RED = 1003;
constexpr int PADDLE_TEXTURE_GREEN = 1004;
constexpr int PADDLE_TEXTURE_CAP_PLAIN = 1005;
constexpr int PADDLE_TEXTURE_CAP_FROZEN = 1006;
constexpr int PADDLE_TEXTURE_CAP_INVERTED = 1007;
constexpr int PADDLE_TEXTURE_ICE = 1008;
constexpr int PADDLE_TEXTURE_COUNT = 9;

// A piece's box after recentring; it always contains the origin.
struct PaddlePartBounds {
    float min_x, max_x, min_y, max_y, min_z, max_z;
};

extern Object3D* g_paddle_part_meshes[PADDLE_PART_COUNT];
extern Object3D* g_paddle_ice_mesh;
extern VertexBufferContainer g_paddle_part_containers[PADDLE_PART_COUNT];
extern VertexBufferContainer g_paddle_ice_container;
extern PaddlePartBounds g_paddle_part_bounds[PADDLE_PART_COUNT];

// Loads "data/3d/raquette/raquette.3d" and the nine pictures beside it. When
// the file, one of its six nodes or one picture is missing the model is not
// ready and the paddle is drawn from its sprites.
void paddle_model_load();
// Frees the meshes, the containers' buffers and the model's textures.
void paddle_model_free();
// True when every piece, the ice block and every texture loaded.
bool paddle_model_ready();

// Recentres the mesh on its vertices' mean and returns its box, which starts
// from the origin on every axis.
PaddlePartBounds paddle_part_bounds(Object3D* mesh);

// The model forms of paddle_draw and paddle_draw_shine; the model must be
// ready.
void paddle_model_draw_look(int sprite, float alpha, float w);
void paddle_model_draw_shine(int sprite, float alpha, float w);
