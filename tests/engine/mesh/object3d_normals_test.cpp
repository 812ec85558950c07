#include <gtest/gtest.h>

#include <random>

#include "engine/mesh/object3d.h"
#include "tests/engine/mesh/mesh_fixtures.h"

namespace {

void expect_vec(const Vec3& a, const Vec3& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ObjectNormals, DegenerateFacesAddNothing)
{
    struct Case {
        const char* name;
        std::vector<Vec3> positions;
    } cases[] = {
        {"three corners coincide", {v3(1, 1, 1), v3(1, 1, 1), v3(1, 1, 1)}},
        {"A equals B", {v3(0, 0, 0), v3(0, 0, 0), v3(1, 0, 0)}},
    };
    for (const Case& c : cases) {
        Object3D o;
        fill_object(o, c.positions, {{0, 1, 2, 0}});
        o.faces[0].normal = v3(0, 0, 7);
        for (int k = 0; k < 3; k++) o.vertices[k].tag = 0;
        EXPECT_FALSE(o.faces[0].accumulate_normal(o)) << c.name;
        expect_vec(o.faces[0].normal, v3(0, 0, 7));
        EXPECT_EQ(o.vertices[0].tag, 0) << c.name;
        o.compute_normals(-1);
        expect_vec(o.faces[0].normal, v3(0, 0, 0));
        expect_vec(o.vertices[2].normal, v3(0, 0, 0));
    }
}

TEST(ObjectNormals, FaceNormalFollowsCAMinusACrossBAMinusA)
{
    Object3D o;
    fill_object(o, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 0}});
    o.compute_normals(-1);
    expect_vec(o.faces[0].normal, v3(0, 0, -1));
    for (int k = 0; k < 3; k++) expect_vec(o.vertices[k].normal, v3(0, 0, -1));
}

TEST(ObjectNormals, MaterialWithoutFacesOnlyRenormalises)
{
    Object3D o;
    fill_object(o, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 0}});
    o.vertices[0].normal = v3(0, 3, 0);
    o.vertices[1].normal = v3(0, 0, 0);
    o.compute_normals(5);
    expect_vec(o.vertices[0].normal, v3(0, 1, 0));
    expect_vec(o.vertices[1].normal, v3(0, 0, 0));
}

TEST(ObjectNormals, WeldedNormalsJoinSeamsCloserThanTheWeldDistance)
{
    // Two faces at a right angle, meeting along an edge duplicated at a seam.
    for (const auto& [gap, joined] : {std::pair{5e-6f, true}, std::pair{2e-5f, false}}) {
        Object3D o;
        fill_object(o,
                    {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, gap), v3(0, 1, gap), v3(0, 0, 1)},
                    {{0, 1, 2, 0}, {3, 4, 5, 0}});
        o.compute_welded_normals(-1);
        const Vec3 a = o.vertices[0].normal, b = o.vertices[3].normal;
        const bool same = a.sub(b).length() < 1e-6f;
        EXPECT_EQ(same, joined) << "gap " << gap;
    }
}

// A grid mesh with seams: every vertex duplicated, some jittered within and
// some beyond the weld distance, faces of several materials.
void seamed_mesh(Object3D& o, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(-6e-6f, 6e-6f);
    const int n = 7;
    std::vector<Vec3> positions;
    for (int copy = 0; copy < 2; copy++)
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++)
                positions.push_back(v3(x + (copy ? jitter(rng) : 0), y, float((x * y) % 3) * 0.5f));
    std::vector<FaceSpec> faces;
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            const int base = int(rng() % 2) * n * n;
            const int p = base + y * n + x;
            const int material = int(rng() % 3) * 4;
            faces.push_back({p, p + 1, p + n, material});
            faces.push_back({p + 1, p + n + 1, p + n, material});
        }
    fill_object(o, positions, faces);
}

// The object-wide passes against the same work done one face at a time with
// the brute-force accumulation.
TEST(ObjectNormals, WeldedPassMatchesFaceByFaceAccumulation)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Object3D fast, slow;
        seamed_mesh(fast, seed);
        seamed_mesh(slow, seed);
        fast.compute_welded_normals(-1);
        for (int v = 0; v < slow.vertex_count; v++) {
            slow.vertices[v].normal = v3(0, 0, 0);
            slow.vertices[v].selected = 1;
        }
        for (int f = 0; f < slow.face_count; f++) slow.faces[f].accumulate_normal_welded(slow);
        for (int v = 0; v < slow.vertex_count; v++) {
            slow.vertices[v].normal.normalize();
            expect_vec(fast.vertices[v].normal, slow.vertices[v].normal);
        }
    }
}

// The per-material passes against the single-material passes run in the
// order of each material's first face.
TEST(ObjectNormals, PerMaterialPassesMatchMaterialByMaterialRuns)
{
    for (bool smooth : {false, true}) {
        for (unsigned seed : {4u, 5u}) {
            Object3D fast, slow;
            seamed_mesh(fast, seed);
            seamed_mesh(slow, seed);
            std::vector<int> order;
            for (int f = 0; f < slow.face_count; f++)
                if (std::find(order.begin(), order.end(), slow.faces[f].material) == order.end())
                    order.push_back(slow.faces[f].material);
            ASSERT_GT(order.size(), 1u);
            for (int m : order) smooth ? slow.compute_smooth_normals(m) : slow.compute_normals(m);
            smooth ? fast.compute_smooth_normals_per_material() : fast.compute_normals_per_material();
            for (int v = 0; v < slow.vertex_count; v++) expect_vec(fast.vertices[v].normal, slow.vertices[v].normal);
            for (int f = 0; f < slow.face_count; f++) expect_vec(fast.faces[f].normal, slow.faces[f].normal);
        }
    }
}

TEST(ObjectNormals, ManyDistinctMaterialsStayFast)
{
    // One material per face: the per-material passes must not go quadratic.
    const int n = 20000;
    Object3D o;
    o.allocate(3 * n, n);
    for (int f = 0; f < n; f++) {
        o.vertices[3 * f].position = v3(float(f), 0, 0);
        o.vertices[3 * f + 1].position = v3(float(f) + 1, 0, 0);
        o.vertices[3 * f + 2].position = v3(float(f), 1, 0);
        for (int k = 0; k < 3; k++) o.faces[f].vertex[k] = 3 * f + k;
        o.faces[f].material = f;
    }
    o.link_faces();
    o.compute_smooth_normals_per_material();
    o.compute_normals_per_material();
    expect_vec(o.vertices[3 * n - 1].normal, v3(0, 0, -1));
}

}  // namespace
