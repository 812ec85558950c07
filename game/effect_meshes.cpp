// The shadow and glow discs and the shock-wave ring.
#include "game/effect_meshes.h"

#include "engine/renderer.h"

#include <cmath>

VertexBufferContainer g_shadow_disc;
VertexBufferContainer g_glow_disc;
VertexBufferContainer g_ring_mesh;

namespace {

// Discs and ring share this count, and the ring's outer vertices start at this index.
constexpr int SEGMENTS = 32;
constexpr float STEP_RADIANS = 2.0f * 3.14159265358979f / SEGMENTS;

Vec4 rgba(float r, float g, float b, float a)
{
    Vec4 c;
    c.set(r, g, b, a);
    return c;
}

// Step 8 is 8 * 11.25 = 90 degrees, which gives (0, radius, 0).
Vec3 on_circle(float radius, int step)
{
    Vec3 p;
    p.set(radius * std::cos(step * STEP_RADIANS), radius * std::sin(step * STEP_RADIANS), 0.0f);
    return p;
}

// Fills positions and colours only, replacing what g held. Keeping triangles out lets
// effect_ring_build recompute the vertices without touching the indices.
void ring_vertices(EffectGeometry& g, float r0, float r1, Vec4 inner, Vec4 outer)
{
    g.positions.assign(2 * SEGMENTS, Vec3());
    g.colours.assign(2 * SEGMENTS, Vec4());
    for (int m = 0; m < SEGMENTS; ++m) {
        g.positions[m] = on_circle(r0, m);
        g.colours[m] = inner;
        g.positions[SEGMENTS + m] = on_circle(r1, m);
        g.colours[SEGMENTS + m] = outer;
    }
}

// The container must already be created with room for these vertices, and the geometry needs one
// colour per position.
void write_vertices(VertexBufferContainer& container, const EffectGeometry& geometry)
{
    container.lock_vertices();
    for (size_t i = 0; i < geometry.positions.size(); ++i) {
        const int v = static_cast<int>(i);
        const Vec3& p = geometry.positions[i];
        const Vec4& c = geometry.colours[i];
        container.set_position(v, p.x, p.y, p.z);
        container.set_color4(v, c.x, c.y, c.z, c.w);
    }
    container.unlock_vertices();
}

} // namespace

EffectGeometry disc_geometry(Vec4 centre_colour)
{
    EffectGeometry g;
    g.positions.push_back(Vec3());
    g.colours.push_back(centre_colour);
    for (int i = 1; i <= SEGMENTS; ++i) {
        g.positions.push_back(on_circle(1.0f, i - 1));
        g.colours.push_back(Vec4());
    }
    // The modulo closes the fan: the last triangle, i = 31, is {0, 32, 1}, back to the first rim
    // vertex.
    for (int i = 0; i < SEGMENTS; ++i)
        g.triangles.push_back({0, i + 1, (i + 1) % SEGMENTS + 1});
    return g;
}

EffectGeometry ring_geometry(float r0, float r1, Vec4 inner, Vec4 outer)
{
    EffectGeometry g;
    ring_vertices(g, r0, r1, inner, outer);
    for (int e = 0; e < SEGMENTS; ++e) {
        // The last quad, e = 31, wraps to n = 0 and joins vertices 31 and 63 to 0 and 32.
        const int n = (e + 1) % SEGMENTS;
        g.triangles.push_back({e, n + SEGMENTS, n});
        g.triangles.push_back({e, e + SEGMENTS, n + SEGMENTS});
        // The same two triangles with their last two corners swapped, which gives the opposite
        // winding. In all the ring has 32 * 4 = 128 triangles.
        g.triangles.push_back({e, n, n + SEGMENTS});
        g.triangles.push_back({e, n + SEGMENTS, e + SEGMENTS});
    }
    return g;
}

void effect_container_fill(VertexBufferContainer& container, const EffectGeometry& geometry)
{
    container.flags = EFFECT_CONTAINER_FLAGS;
    container.set_renderer(&g_renderer);
    // The second size counts indices, three per triangle: a disc takes 33 vertices and 96 indices,
    // the ring 64 and 384.
    container.create(static_cast<int>(geometry.positions.size()), 3 * static_cast<int>(geometry.triangles.size()));
    write_vertices(container, geometry);
    container.lock_indices();
    for (size_t t = 0; t < geometry.triangles.size(); ++t) {
        const auto& tri = geometry.triangles[t];
        container.set_triangle(static_cast<int>(t), tri[0], tri[1], tri[2]);
    }
    container.unlock_indices();
}

// Has to run before effect_ring_build, which writes into the ring container created here.
void effect_meshes_build()
{
    effect_container_fill(g_shadow_disc, disc_geometry(rgba(0.0f, 0.0f, 0.0f, 0.9f)));
    effect_container_fill(g_glow_disc, disc_geometry(rgba(1.0f, 0.9f, 0.3f, 0.9f)));
    effect_container_fill(g_ring_mesh, ring_geometry(1.0f, 2.0f, rgba(1, 1, 1, 1), rgba(0, 0, 0, 0)));
}

// There is one ring mesh for all users, so each call replaces the shape the previous one left; a
// caller needing its own radii or colours calls this before drawing. The vertex count must stay at
// 64, since the container and its triangles are not made anew.
void effect_ring_build(float r0, float r1, float inner_r, float inner_g, float inner_b, float inner_a, float outer_r,
                       float outer_g, float outer_b, float outer_a)
{
    EffectGeometry g;
    ring_vertices(g, r0, r1, rgba(inner_r, inner_g, inner_b, inner_a), rgba(outer_r, outer_g, outer_b, outer_a));
    write_vertices(g_ring_mesh, g);
}
