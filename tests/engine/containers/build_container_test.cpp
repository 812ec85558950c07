// Containers with draw runs built from objects.
#include "engine/renderer.h"
#include "tests/engine/containers/container_fixture.h"

#include <memory>

namespace {

using BuildContainer = ContainerFixture;

struct Face {
    int a, b, c, material, texture, group;
};

void make_object(Object3D& o, int vertices, const std::vector<Face>& faces)
{
    std::vector<Vec3> points;
    for (int i = 0; i < vertices; ++i)
        points.push_back(v3(static_cast<float>(i), static_cast<float>(i * i), 0));
    std::vector<FaceSpec> specs;
    for (const Face& f : faces)
        specs.push_back({f.a, f.b, f.c, f.material});
    fill_object(o, points, specs);
    for (size_t i = 0; i < faces.size(); ++i) {
        o.faces[i].texture = static_cast<int16_t>(faces[i].texture);
        o.faces[i].group = static_cast<uint8_t>(faces[i].group);
    }
}

struct RunSummary {
    int first, end, lowest, limit, base, group, material;
    bool operator==(const RunSummary&) const = default;
};

std::vector<RunSummary> runs_of(const VertexBufferContainer& c)
{
    std::vector<RunSummary> out;
    for (const DrawRun* run = c.runs.first; run; run = run->next)
        out.push_back({run->first_index, run->end_index, run->lowest_vertex, run->vertex_limit, run->base_id,
                       run->group, run->material});
    return out;
}

std::unique_ptr<VertexBufferContainer> build(Renderer& r, Object3D& o, int flags = 0x85)
{
    return std::unique_ptr<VertexBufferContainer>(r.build_container(o, flags));
}

TEST_F(BuildContainer, RunsFollowKeysThenMaterials)
{
    const struct {
        const char* name;
        std::vector<Face> faces;
        std::vector<RunSummary> runs;
    } CASES[] = {
        {"one texture", {{0, 1, 2, 0, 7, 0}, {2, 3, 4, 0, 7, 0}}, {{0, 6, 0, 5, 7, 0, 0}}},
        {"keys 5, 3, 4",
         {{0, 1, 2, 0, 5, 0}, {1, 2, 3, 0, 3, 0}, {2, 3, 4, 0, 4, 0}},
         {{0, 3, 0, 4, 3, 0, 0}, {3, 6, 1, 5, 4, 0, 0}, {6, 9, 0, 3, 5, 0, 0}}},
        {"alternating keys",
         {{0, 1, 2, 0, 2, 0}, {1, 2, 3, 0, 1, 0}, {2, 3, 4, 0, 2, 0}, {0, 3, 4, 0, 1, 0}},
         {{0, 6, 0, 5, 1, 0, 0}, {6, 12, 0, 5, 2, 0, 0}}},
        {"group after texture",
         {{0, 1, 2, 0, 4, 1}, {2, 3, 4, 0, 4, 0}},
         {{0, 3, 1, 5, 4, 0, 0}, {3, 6, 0, 3, 4, 1, 0}}},
        // Material 1's vertices follow material 0's: 0..2 then 3..5.
        {"key then material",
         {{0, 1, 2, 1, 3, 0}, {1, 2, 3, 0, 3, 0}},
         {{0, 3, 0, 3, 3, 0, 0}, {3, 6, 2, 6, 3, 0, 1}}},
    };
    for (const auto& k : CASES) {
        Object3D o;
        make_object(o, 5, k.faces);
        auto c = build(*r, o);
        EXPECT_EQ(c->has_runs, 1) << k.name;
        EXPECT_EQ(runs_of(*c), k.runs) << k.name;
    }
}

TEST_F(BuildContainer, VerticesPerMaterialWithSourcesAndTriangles)
{
    // Vertex 1 is shared by materials 0 and 1, vertex 5 used by no face.
    Object3D o;
    make_object(o, 6, {{0, 1, 2, 0, 0, 0}, {1, 3, 4, 1, 0, 0}});
    for (int i = 0; i < 6; ++i)
        o.vertices[i].colour = {0.0f, static_cast<float>(i) / 8.0f, 0.0f, 1.0f};
    auto c = build(*r, o, 0x87 | 0x2000);
    ASSERT_EQ(c->vertex_capacity, 6);
    ASSERT_NE(c->source_vertices, nullptr);
    EXPECT_EQ(std::vector<int>(c->source_vertices, c->source_vertices + 6), (std::vector<int>{0, 1, 2, 1, 3, 4}));
    EXPECT_EQ(index_values(c->index_buffer, 6, c->index_bytes), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    const std::vector<uint8_t> bytes = buffer_bytes(c->vertex_buffer, 6 * 24);
    ASSERT_FALSE(bytes.empty());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vertex_vec3(bytes, 24, i, 0).x, static_cast<float>(c->source_vertices[i])) << i;
        EXPECT_EQ(bytes[i * 24 + 13], static_cast<uint8_t>(c->source_vertices[i] * 255 / 8)) << i;
    }
    auto plain = build(*r, o);
    EXPECT_EQ(plain->source_vertices, nullptr);
}

TEST_F(BuildContainer, DamagedFacesAreLeftOutAndNegativeTexturesNameNone)
{
    Object3D o;
    make_object(o, 4,
                {{0, 1, 2, 9, 1, 0}, {0, 1, 2, -1, 1, 0}, {0, 1, 7, 0, 1, 0}, {1, 2, 3, 0, -1, 0}, {0, 1, 2, 0, 2, 0}});
    auto c = build(*r, o);
    EXPECT_EQ(c->index_capacity, 6);
    EXPECT_EQ(runs_of(*c), (std::vector<RunSummary>{{0, 3, 0, 3, 2, 0, 0}, {3, 6, 0, 4, -1, 0, 0}}));
}

} // namespace
