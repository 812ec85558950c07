// The paddle's 3D model: six parts of a rounded box, with their nine
// 128 x 128 pictures in data/3d/raquette/. The drawing stands each part up
// (its y axis runs along the paddle) and scales it: the centre and the end
// caps are two units long and scaled by half their drawn length, the two
// sides one unit long and scaled by the stretch itself, so that they fill
// the room between the centre and the caps at every paddle width. The ice
// is placed otherwise: turned 45 degrees about z, its x scaled by a
// fortieth of the paddle's width and moved to the paddle's left end, so its
// block runs four units from its origin along the direction that turn
// brings onto x, and covers the paddle from end to end.
#include <cmath>

#include "engine/core/math3d.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/writers/model_writer.h"

namespace {

constexpr const char* FOLDER = "data/3d/raquette/";

struct PartMesh {
    std::vector<ModelVertex> vertices;
    std::vector<ModelFace> faces;
};

float rounded(float d, float power) { return std::copysign(std::pow(std::fabs(d), power), d); }

// A box of half extents (width, length, depth) with rounded edges, wound
// like the other meshes (clockwise seen from outside).
PartMesh rounded_box(float width, float length, float depth, int material)
{
    PartMesh m;
    const int rings = 10, segments = 24;
    for (int i = 0; i <= rings; ++i) {
        const float phi = -MATH_PI / 2 + MATH_PI * float(i) / rings;
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * MATH_PI * float(s) / segments;
            const float dx = std::cos(phi) * std::cos(theta), dy = std::cos(phi) * std::sin(theta), dz = std::sin(phi);
            m.vertices.push_back({rounded(dx, 0.35f) * width, rounded(dy, 0.35f) * length, rounded(dz, 0.35f) * depth,
                                  float(s) / segments, float(i) / rings});
        }
    }
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            const int a = i * segments + s, b = i * segments + (s + 1) % segments;
            const int c = a + segments, d = b + segments;
            m.faces.push_back({{a, c, b}, 0, material});
            m.faces.push_back({{b, c, d}, 0, material});
        }
    return m;
}

// The ice: a block four units long, one high and 1.2 deep on each side of
// its axis, starting at its origin, turned back by the 45 degrees about z
// that the drawing turns it by (the drawing's turn takes (x, y) to
// (x c + y s, y c - x s), so this takes it to (x c - y s, x s + y c)).
PartMesh ice_block(int material)
{
    PartMesh m = rounded_box(2, 1, 1.2f, material);
    const float c = std::cos(MATH_PI / 4), s = std::sin(MATH_PI / 4);
    for (ModelVertex& v : m.vertices) {
        const float x = v.x + 2, y = v.y;
        v.x = x * c - y * s;
        v.y = x * s + y * c;
    }
    return m;
}

// A picture with a soft vertical gloss over a base colour.
void write_glossy(const DataTree& out, const char* name, Colour base, float stripes)
{
    Picture p(128, 128, false);
    p.paint([base, stripes](float u, float v) {
        const float gloss = std::exp(-std::pow((v - 0.3f) * 6, 2.0f));
        const float grain = stripes * 0.15f * std::sin(u * 60);
        return mix(scaled(base, 0.6f + 0.4f * (1 - v) + grain), Colour{1, 1, 1, 1}, gloss * 0.6f);
    });
    out.write(std::string(FOLDER) + name, p.png());
}

} // namespace

void make_paddle(const DataTree& out)
{
    write_glossy(out, "centre.png", {0.75f, 0.75f, 0.8f, 1}, 0);
    write_glossy(out, "co_blanc.png", {0.95f, 0.95f, 0.95f, 1}, 0);
    write_glossy(out, "co_bleu.png", {0.2f, 0.4f, 1, 1}, 0);
    write_glossy(out, "co_rouge.png", {1, 0.2f, 0.15f, 1}, 0);
    write_glossy(out, "co_vert.png", {0.2f, 0.85f, 0.3f, 1}, 0);
    write_glossy(out, "couv_nor.png", {0.45f, 0.45f, 0.5f, 1}, 0);
    write_glossy(out, "couv_gra.png", {0.5f, 0.4f, 0.3f, 1}, 1);
    write_glossy(out, "couv_inv.png", {0.6f, 0.25f, 0.8f, 1}, 0);
    write_glossy(out, "gel.png", {0.6f, 0.9f, 1, 1}, 0.5f);

    const float grey[3] = {0.8f, 0.8f, 0.8f};
    const float white[3] = {1, 1, 1};
    ModelChunkWriter w;
    w.header();
    const char* textures[] = {"centre.png", "co_blanc.png", "couv_nor.png", "gel.png"};
    for (int t = 0; t < 4; ++t) w.material(t, -1, grey, white, white);
    for (int t = 0; t < 4; ++t) w.texture(t, textures[t]);
    struct Part {
        const char* name;
        PartMesh mesh;
    };
    const Part parts[] = {{"couvercle0", rounded_box(1, 1, 1, 2)}, {"cote_gauch", rounded_box(1, 0.5f, 1, 1)},
                          {"centre", rounded_box(1, 1, 1, 0)},     {"cote_droit", rounded_box(1, 0.5f, 1, 1)},
                          {"couvercle_", rounded_box(1, 1, 1, 2)}, {"glace", ice_block(3)}};
    int id = 1;
    for (const Part& part : parts) {
        ModelNodeHeader header;
        header.name = part.name;
        w.mesh(0, id++, header, part.mesh.vertices, part.mesh.faces);
    }
    w.end();
    out.write(std::string(FOLDER) + "raquette.3d", model_file(w.bytes, w.bytes.size()));
}
