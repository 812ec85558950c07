// The field of sparkles drawn behind the play field: small four-pointed stars
// that come towards the viewer from far away, brightening as they approach.
#pragma once

#include "engine/container.h"
#include "engine/core/math3d.h"
#include "game/effect_meshes.h"

constexpr int SPARKLE_COUNT = 200;

// Positions in view space; z doubles as the sparkle's life.
extern Vec3 g_sparkles[SPARKLE_COUNT];
extern VertexBufferContainer g_sparkle_mesh;

// Centre vertex 0 white, points 1..4 at 0, 90, 180 and 270 degrees, clear.
EffectGeometry sparkle_geometry();
void sparkle_mesh_build();
// Scatters the sparkles (three draws each, in the order z, y, x) and builds
// the mesh. Called by the level loader.
void sparkles_init();
// Moves every sparkle by the frame factor and draws it. The caller has set
// the projection.
void sparkles_draw(float factor);
