// Small procedural meshes shared by the play drawing and a few other screens:
// a soft shadow disc, a warm glow disc and a flat double ring for shock waves.
// Each mesh is built as plain geometry first, so that its shape can be checked
// without a device, then copied into its container.
#pragma once

#include "engine/container.h"
#include "engine/core/math3d.h"

#include <array>
#include <vector>

// Positions, colours and triangles of one untextured mesh.
struct EffectGeometry {
    std::vector<Vec3> positions;
    std::vector<Vec4> colours;
    std::vector<std::array<int, 3>> triangles;
};

// Position and colour, no texture.
constexpr int EFFECT_CONTAINER_FLAGS = CONTAINER_POSITION | CONTAINER_COLOR3;

extern VertexBufferContainer g_shadow_disc;
extern VertexBufferContainer g_glow_disc;
extern VertexBufferContainer g_ring_mesh;

// A disc of radius 1 in the plane z = 0: centre vertex 0 with the given
// colour, 32 rim vertices from angle 0 in steps of 11.25 degrees, clear.
EffectGeometry disc_geometry(Vec4 centre_colour);
// Inner vertices 0..31 at radius r0, outer 32..63 at r1; each quad between
// them is drawn with both windings, so the ring shows from either side.
EffectGeometry ring_geometry(float r0, float r1, Vec4 inner, Vec4 outer);

// Creates the container at the geometry's size and copies the geometry in.
void effect_container_fill(VertexBufferContainer& container, const EffectGeometry& geometry);

// Builds both discs and the ring (radii 1 and 2, white fading to clear).
// Called once at start-up.
void effect_meshes_build();
// Rewrites the ring's vertex positions and colours; the triangles stay.
void effect_ring_build(float r0, float r1, float inner_r, float inner_g, float inner_b, float inner_a, float outer_r,
                       float outer_g, float outer_b, float outer_a);
