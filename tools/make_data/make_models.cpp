// The capsule meshes, in field units, facing the viewer (normals towards -z).
#include "engine/core/math3d.h"
#include "tools/make_data/make_data.h"
#include "tools/writers/model_writer.h"

#include <cmath>
#include <string>

namespace {

// A rounded capsule lying along x: rings of `segments` + 1 vertices around
// the axis (the last one closes the ring with its own texture coordinate),
// from one cap's pole to the other's. The picture's centre lies on the side
// facing the viewer and its seam on the far side.
std::vector<uint8_t> capsule(float length, float height, float depth, int segments)
{
    std::vector<ModelVertex> vertices;
    std::vector<ModelFace> faces;
    const int rings = 8;
    const int columns = segments + 1;
    const float radius = 0.5f;
    for (int i = 0; i <= rings; ++i) {
        const float a = MATH_PI * i / rings;  // 0 .. pi along the profile
        const float along = -std::cos(a);
        const float ring = std::sin(a);
        const float x = (along * 0.5f) * length;
        for (int s = 0; s < columns; ++s) {
            const float t = 2 * MATH_PI * s / segments;
            const float y = ring * radius * std::cos(t) * height;
            const float z = ring * radius * std::sin(t) * depth;
            // v is 0.5 at t = 3 pi / 2, where the surface faces -z.
            vertices.push_back({x, y, z, static_cast<float>(i) / rings, static_cast<float>(s) / segments - 0.25f});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            const int a = i * columns + s, b = a + 1;
            const int c = a + columns, d = b + columns;
            faces.push_back({{a, c, b}, 0, 0});
            faces.push_back({{b, c, d}, 0, 0});
        }
    return mesh3d_file(vertices, faces);
}

// A faceted gem: an eight-sided ring with a point above and below.
std::vector<uint8_t> gem(float size)
{
    std::vector<ModelVertex> vertices{{0, 0, -size * 0.5f, 0.5f, 0.5f}, {0, 0, size * 0.5f, 0.5f, 0.5f}};
    const int sides = 8;
    for (int s = 0; s < sides; ++s) {
        const float t = 2 * MATH_PI * s / sides;
        vertices.push_back({std::cos(t) * size * 0.5f, std::sin(t) * size * 0.5f, 0, 0.5f + 0.5f * std::cos(t),
                            0.5f + 0.5f * std::sin(t)});
    }
    std::vector<ModelFace> faces;
    for (int s = 0; s < sides; ++s) {
        const int a = 2 + s, b = 2 + (s + 1) % sides;
        faces.push_back({{0, a, b}, 0, 0});
        faces.push_back({{1, b, a}, 0, 0});
    }
    return mesh3d_file(vertices, faces);
}

// An enemy's sprite plane: a body quad with two wings, 8 vertices within
// +-0.25; `beat` lifts the wing tips for the second plane of the pair.
std::vector<uint8_t> enemy_plane(float beat)
{
    const float b = 0.12f, w = 0.25f;
    const std::vector<ModelVertex> vertices{
        {-b, -b, 0, 0.25f, 0}, {b, -b, 0, 0.75f, 0}, {b, b, 0, 0.75f, 1}, {-b, b, 0, 0.25f, 1},
        {-w, -b * 0.5f - beat, 0, 0, 0.25f}, {-w, b * 0.5f - beat, 0, 0, 0.75f},
        {w, -b * 0.5f - beat, 0, 1, 0.25f}, {w, b * 0.5f - beat, 0, 1, 0.75f}};
    // Wound so that play's counter-clockwise culling keeps the side it sees.
    const std::vector<ModelFace> faces{{{0, 1, 2}, 0, 0}, {{0, 2, 3}, 0, 0}, {{4, 0, 3}, 0, 0},
                                       {{4, 3, 5}, 0, 0}, {{1, 7, 2}, 0, 0}, {{1, 6, 7}, 0, 0}};
    return mesh3d_file(vertices, faces);
}

// A boss plane of unit radius: a ring of `sides` vertices around a centre
// pushed towards the viewer by `bulge`, wound as the enemy planes are.
std::vector<uint8_t> boss_plane(int sides, float bulge)
{
    std::vector<ModelVertex> vertices{{0, 0, -bulge, 0.5f, 0.5f}};
    std::vector<ModelFace> faces;
    for (int s = 0; s < sides; ++s) {
        const float t = 2 * MATH_PI * s / sides;
        vertices.push_back({std::cos(t), std::sin(t), 0, 0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
        faces.push_back({{0, 1 + s, 1 + (s + 1) % sides}, 0, 0});
    }
    return mesh3d_file(vertices, faces);
}

} // namespace

void make_models(const DataTree& out)
{
    out.write("data/3d/gems.3d", gem(0.02f));
    out.write("data/3d/bonus.3d", capsule(0.05f, 0.033f, 0.02f, 16));
    out.write("data/3d/malus.3d", capsule(0.05f, 0.033f, 0.02f, 20));
    for (int t = 0; t < 6; ++t) {
        const std::string prefix = "data/3d/buibuis/buibui" + std::to_string(t);
        out.write(prefix + "_0.3d", enemy_plane(0));
        out.write(prefix + "_1.3d", enemy_plane(0.04f + 0.01f * t));
    }
    for (int b = 1; b <= 3; ++b) {
        const std::string prefix = "data/3d/boss/boss" + std::to_string(b);
        out.write(prefix + "_corps0.3d", boss_plane(6 + 2 * b, 0.2f));
        out.write(prefix + "_corps1.3d", boss_plane(6 + 2 * b, 0.3f));
        out.write(prefix + "_sat0.3d", boss_plane(6, 0.2f));
        out.write(prefix + "_sat1.3d", boss_plane(6, 0.3f));
    }
}
