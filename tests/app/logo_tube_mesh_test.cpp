/*
 * Builds tube meshes from strokes and checks their counts, materials, ring positions and normals.
 * Strokes reach logo_tube_mesh_build through the global list g_logo_strokes, filled by
 * logo_strokes_read or by add_stroke, and the build uses up their points, so whatever a test needs
 * from them is counted first. An open stroke becomes one ring per distinct point plus three cap
 * rings and a pole at both ends; a closed one becomes a loop of rings without caps. The last test
 * exercises PointList by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>

#include "app/logo_strokes.h"
#include "app/logo_tube_mesh.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Owning the mesh through this deleter frees it even when a failed ASSERT leaves the test early.
struct MeshDeleter {
    void operator()(Object3D* mesh) const
    {
        mesh->destroy();
        delete mesh;
    }
};
using MeshPtr = std::unique_ptr<Object3D, MeshDeleter>;

class LogoTubeMesh : public ::testing::Test {
protected:
    // The list is global and reading appends to it, so leftovers from another test would add
    // vertices to the next mesh.
    void SetUp() override { g_logo_strokes.clear(); }
    void TearDown() override { g_logo_strokes.clear(); }

    static void add_stroke(std::initializer_list<Vec3> points)
    {
        StrokeNode* stroke = g_logo_strokes.push_back();
        for (const Vec3& p : points)
            stroke->points.push_back(p.x, p.y, p.z);
        // Closedness is worked out from the points, so it is set after all of them are in.
        stroke->closed = logo_stroke_is_closed(stroke->points);
    }

    static int faces_of(const Object3D& mesh, int material)
    {
        int count = 0;
        for (int f = 0; f < mesh.face_count; ++f)
            count += mesh.faces[f].material == material;
        return count;
    }

    static float distance(const Vec3& a, const Vec3& b) { return a.sub(b).length(); }
};

TEST_F(LogoTubeMesh, BuiltInEmblem)
{
    logo_strokes_read();
    ASSERT_EQ(g_logo_strokes.count(), 8);
    // Unique points of the open strokes, counted before the build consumes them.
    int open_unique[8] = {};
    int stroke_number = 0;
    for (StrokeNode* s = g_logo_strokes.first(); s; s = s->next, ++stroke_number) {
        EXPECT_EQ(s->closed, stroke_number == 0);
        // A point counts unless it lies within 1e-5 of the one before it. The first has no
        // predecessor, and the short circuit keeps the null from being followed.
        for (PointNode* p = s->points.first(); p; p = p->next)
            open_unique[stroke_number] += !p->prev || distance(p->position(), p->prev->position()) >= 1e-5f;
    }
    MeshPtr mesh(logo_tube_mesh_build(8, 0.05f));
    // The closed stroke has 5 rings of 8, 40 vertices. The seven open ones have 2 + 8(n + 6) each,
    // with n + 6 adding up to 212: 14 + 1696 = 1710, in all 1750. Faces are 80 + 16 x 212 = 3472.
    EXPECT_EQ(mesh->vertex_count, 1750);
    EXPECT_EQ(mesh->face_count, 3472);
    EXPECT_EQ(faces_of(*mesh, 1), 80);
    int expected_0 = 0;
    int expected_2 = 0;
    for (int s = 1; s < 8; ++s)
        (s < 5 ? expected_0 : expected_2) += 16 * (open_unique[s] + 6);
    EXPECT_EQ(faces_of(*mesh, 0), expected_0);
    EXPECT_EQ(faces_of(*mesh, 2), expected_2);
    for (int v = 0; v < mesh->vertex_count; ++v) {
        EXPECT_GE(mesh->vertices[v].position.x, -0.8f);
        EXPECT_LE(mesh->vertices[v].position.x, 0.72f);
    }
}

TEST_F(LogoTubeMesh, ReadingTwiceAppendsAndBuildingConsumesThePoints)
{
    logo_strokes_read();
    logo_strokes_read();
    EXPECT_EQ(g_logo_strokes.count(), 16);
    MeshPtr mesh(logo_tube_mesh_build(8, 0.05f));
    // The build empties the strokes but leaves their nodes in the list.
    EXPECT_EQ(g_logo_strokes.count(), 16);
    for (StrokeNode* s = g_logo_strokes.first(); s; s = s->next)
        EXPECT_EQ(s->points.count(), 0);
}

TEST_F(LogoTubeMesh, TwoPointOpStrokeWithCaps)
{
    const float r = 0.05f;
    const Vec3 p0 = {0.1f, 0.2f, 0.0f};
    const Vec3 p1 = {0.4f, 0.2f, 0.0f};
    add_stroke({p0, p1});
    MeshPtr mesh(logo_tube_mesh_build(8, r));
    // Two body rings and six cap rings of 8 vertices, plus two poles, make 66. Vertex 0 is the
    // start pole and 65 the end pole.
    ASSERT_EQ(mesh->vertex_count, 66);
    EXPECT_EQ(mesh->face_count, 128);
    const Vec3 e = {1.0f, 0.0f, 0.0f};
    const Vec3 start_pole = mesh->vertices[0].position;
    // The poles are not placed alike: the start pole lies r sin(67.5°) = 0.0462 before p0, level
    // with the outermost ring, while the end pole lies the full 0.05 beyond p1.
    EXPECT_NEAR(start_pole.x, p0.x - r * std::sin(3 * PI / 8), 1e-6f);
    EXPECT_NEAR(mesh->vertices[65].position.x, p1.x + e.x * r, 1e-6f);
    // Cap rings: three at the start (levels 3, 2, 1), three at the end (1, 2, 3).
    const int levels[6] = {3, 2, 1, 1, 2, 3};
    // The gap between 17 and 41 holds the body rings at 25 and 33. A level is a step of 22.5
    // degrees round the cap, so level 2 moves 0.0354 outwards and has that same radius.
    const int bases[6] = {1, 9, 17, 41, 49, 57};
    for (int i = 0; i < 6; ++i) {
        const float offset = (i < 3 ? -1.0f : 1.0f) * r * std::sin(levels[i] * PI / 8);
        const Vec3 centre = {(i < 3 ? p0.x : p1.x) + offset, 0.2f, 0.0f};
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(distance(mesh->vertices[bases[i] + k].position, centre), r * std::cos(levels[i] * PI / 8),
                        1e-5f);
    }
    // Every face's normal points away from the tube's axis.
    for (int f = 0; f < mesh->face_count; ++f) {
        const ObjectFace& face = mesh->faces[f];
        Vec3 centre;
        for (int c = 0; c < 3; ++c)
            centre = centre.add(mesh->vertices[face.vertex[c]].position);
        centre.set_scaled(1.0f / 3.0f, centre);
        const Vec3 outward = {0.0f, centre.y - 0.2f, centre.z};
        // Beyond an end the outward direction is measured from the end point, as on a sphere;
        // along the body it has no x part and is measured from the axis at y 0.2.
        const float along = centre.x < p0.x ? centre.x - p0.x : (centre.x > p1.x ? centre.x - p1.x : 0.0f);
        EXPECT_GT(face.normal.dot(along, outward.y, outward.z), 0.0f) << "face " << f;
    }
}

TEST_F(LogoTubeMesh, RepeatedPointsGiveOneRing)
{
    add_stroke({{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0, 0}, {0.2f, 0.1f, 0}});
    MeshPtr mesh(logo_tube_mesh_build(8, 0.05f));
    EXPECT_EQ(mesh->vertex_count, 2 + 8 * (3 + 6));
}

TEST_F(LogoTubeMesh, ClosedStrokesLoopWithoutCaps)
{
    const float r = 0.04f;
    // The last point misses the first by 0.000001 and still closes the stroke. It adds no ring, so
    // this square gives 4 rings and the triangle below 3.
    add_stroke({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0.000001f}});
    add_stroke({{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 0, 0}});
    MeshPtr mesh(logo_tube_mesh_build(6, r));
    ASSERT_EQ(mesh->vertex_count, 6 * 4 + 6 * 3);
    EXPECT_EQ(mesh->face_count, 2 * 6 * 4 + 2 * 6 * 3);
    EXPECT_EQ(faces_of(*mesh, 1), 48);
    EXPECT_EQ(faces_of(*mesh, 2), 36);
    // First ring around (0, 0): radius 0.5 r; the second stroke's: 0.7 r.
    EXPECT_NEAR(distance(mesh->vertices[0].position, {0, 0, 0}), 0.5f * r, 1e-6f);
    // Vertex 24 opens the second stroke, after the 4 rings of 6 of the first.
    EXPECT_NEAR(distance(mesh->vertices[24].position, {2, 0, 0}), 0.7f * r, 1e-6f);
    // The last join of the first loop ends on its first ring.
    const int last_ring = 18;
    // Face 47 is the last of the first loop's 48. It wraps both ways: from side 5 to side 0, and
    // from the last ring to ring 0.
    const ObjectFace& closing = mesh->faces[47];
    EXPECT_EQ(closing.vertex[0], last_ring + 5);
    EXPECT_EQ(closing.vertex[1], 0);
    EXPECT_EQ(closing.vertex[2], last_ring);
}

TEST_F(LogoTubeMesh, OversizedStrokesAreLeftOut)
{
    StrokeNode* stroke = g_logo_strokes.push_back();
    for (int i = 0; i < 2000; ++i)
        stroke->points.push_back(static_cast<float>(i) * 0.01f, 0.0f, 0.0f);
    add_stroke({{0, 0, 0}, {0.1f, 0, 0}});
    MeshPtr mesh(logo_tube_mesh_build(8, 0.05f));
    // The 2000-point stroke adds nothing, not even a shortened tube; 66 is the two-point stroke
    // alone.
    EXPECT_EQ(mesh->vertex_count, 66);
}

TEST(PointList, IndexedWalk)
{
    PointList list;
    EXPECT_EQ(list.at(0), nullptr);
    list.pop_back();
    EXPECT_EQ(list.count(), 0);
    for (int i = 0; i < 5; ++i)
        list.push_back(static_cast<float>(i), 0, 0);
    // Lookups go forwards and backwards with pushes and pops between them, so a place remembered
    // from an earlier call would show up as a wrong value.
    EXPECT_EQ(list.at(3)->x, 3.0f);
    EXPECT_EQ(list.at(1)->x, 1.0f);
    // An index past the end gives the last point; null comes back just for an empty list.
    EXPECT_EQ(list.at(99)->x, 4.0f);
    list.push_back(5, 0, 0);
    EXPECT_EQ(list.at(5)->x, 5.0f);
    EXPECT_EQ(list.at(2)->x, 2.0f);
    list.pop_back();
    EXPECT_EQ(list.at(9)->x, 4.0f);
    EXPECT_EQ(list.count(), 5);
    list.clear();
    EXPECT_EQ(list.at(0), nullptr);
}

} // namespace
