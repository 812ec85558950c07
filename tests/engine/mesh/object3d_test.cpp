#include "engine/mesh/object3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/engine/mesh/mesh_fixtures.h"

namespace {

void add_frames(Object3D& o, int count, const char* names, size_t names_size)
{
    for (int k = 0; k < count; k++) {
        o.frames[k] = new FrameVertex[size_t(o.vertex_count)];
        for (int v = 0; v < o.vertex_count; v++) o.frames[k][v].position = v3(float(k), float(v), 0);
    }
    o.frame_count = count;
    o.frame_names = static_cast<char*>(calloc(names_size, 1));
    memcpy(o.frame_names, names, names_size);
    o.frame_names_size = names_size;
}

TEST(Object3D, TextLengthEndsAtTheLastFramesName)
{
    struct Case {
        int frames;
        const char* names;
        size_t size;
        size_t length;
    } cases[] = {
        {2, "ab\0cd\0ef", 9, 5},
        {0, "abc\0de", 7, 3},
        {3, "ab\0cd", 6, 5},  // fewer names than frames: stops at the block's end
    };
    for (const Case& c : cases) {
        Object3D o;
        o.allocate(1, 0);
        add_frames(o, c.frames, c.names, c.size);
        EXPECT_EQ(o.text_length(), c.length) << c.names;
    }
    Object3D empty;
    EXPECT_EQ(empty.text_length(), 0u);
}

TEST(Object3D, CloneCopiesGeometryFramesAndNamesButNotSkin)
{
    Object3D o;
    fill_object(o, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 3}});
    strcpy(o.name, "part");
    add_frames(o, 2, "ab\0cd\0", 7);
    o.skin = new SkinWeights[3];
    o.stage1_texture = 9;
    o.texture_switch = 4;
    o.pivot = v3(1, 2, 3);
    Object3D* c = o.clone();
    EXPECT_STREQ(c->name, "part");
    ASSERT_EQ(c->vertex_count, 3);
    EXPECT_EQ(c->faces[0].material, 3);
    EXPECT_EQ(c->faces[0].corner[2], c->vertices + 2);
    EXPECT_EQ(c->frame_count, 2);
    EXPECT_EQ(c->frames[1][2].position.y, 2.0f);
    EXPECT_EQ(std::string(c->frame_names, 5), std::string("ab\0cd", 5));
    EXPECT_EQ(c->skin, nullptr);
    EXPECT_EQ(c->stage1_texture, 0);
    EXPECT_EQ(c->texture_switch, 4);
    EXPECT_EQ(c->pivot.z, 3.0f);
    delete c;
}

TEST(Object3D, ExtractMaterialRenumbersTheKeptVertices)
{
    Object3D o;
    fill_object(o, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0), v3(5, 5, 5), v3(6, 5, 5)},
                {{0, 1, 2, 1}, {3, 4, 2, 2}});
    add_frames(o, 1, "f\0", 2);
    Object3D* part = o.extract_material(2);
    ASSERT_EQ(part->vertex_count, 3);
    ASSERT_EQ(part->face_count, 1);
    EXPECT_EQ(part->faces[0].vertex[0], 1);
    EXPECT_EQ(part->faces[0].vertex[1], 2);
    EXPECT_EQ(part->faces[0].vertex[2], 0);
    EXPECT_EQ(part->vertices[1].position.x, 5.0f);
    EXPECT_EQ(part->frames[0][2].position.y, 4.0f);  // source vertex 4
    delete part;

    Object3D none;
    o.extract_material_into(none, 77);
    EXPECT_EQ(none.vertex_count, 0);
    EXPECT_EQ(none.face_count, 0);
    EXPECT_EQ(none.frame_count, 1);
    EXPECT_NE(none.frames[0], nullptr);
    EXPECT_STREQ(none.frame_names, "f");
}

TEST(Object3D, FlippingTwiceGivesBackTheObject)
{
    Object3D o;
    fill_object(o, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 0}});
    o.faces[0].uv[1].set(0.5f, 0.25f);
    o.compute_normals(-1);
    Object3D* once = o.flipped_copy();
    EXPECT_EQ(once->faces[0].vertex[1], 2);
    EXPECT_EQ(once->faces[0].uv[2].u, 0.5f);
    EXPECT_EQ(once->faces[0].normal.z, 1.0f);
    EXPECT_EQ(once->vertices[0].normal.z, 1.0f);
    Object3D* twice = once->flipped_copy();
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(twice->faces[0].vertex[k], o.faces[0].vertex[k]);
        EXPECT_EQ(twice->faces[0].uv[k].v, o.faces[0].uv[k].v);
    }
    EXPECT_EQ(twice->faces[0].normal.z, o.faces[0].normal.z);
    EXPECT_EQ(twice->vertices[1].normal.z, o.vertices[1].normal.z);
    delete once;
    delete twice;
}

TEST(Object3D, SphereHasItsRingsPolesAndFans)
{
    Object3D s;
    s.make_sphere(10, 32, 1);
    EXPECT_STREQ(s.name, "OBJ");
    EXPECT_EQ(s.vertex_count, 1025);
    EXPECT_EQ(s.face_count, 1984);
    EXPECT_EQ(s.vertices[0].position.z, -10.0f);
    EXPECT_EQ(s.vertices[1].position.z, 10.0f);
    const int last_ring = 2 + 30 * 33;
    EXPECT_EQ(s.faces[2 * 32 * 30].vertex[1], 3);
    EXPECT_EQ(s.faces[2 * 32 * 30 + 32].vertex[1], last_ring);
    // The equator ring is at radius 10, mirrored u goes to 1 and back.
    const ObjectVertex& equator = s.vertices[2 + 15 * 33 + 16];
    EXPECT_NEAR(equator.position.sub(v3(0, 0, 0)).length(), 10.0f, 1e-3f);
    EXPECT_NEAR(equator.uv0.u, 1.0f, 1e-6f);
    EXPECT_NEAR(s.vertices[2 + 15 * 33 + 32].uv0.u, 0.0f, 1e-6f);
    EXPECT_NEAR(equator.normal.length(), 1.0f, 1e-5f);
    EXPECT_EQ(s.faces[5].material, 0);

    Object3D tiny;
    tiny.make_sphere(1, 2, 0);
    EXPECT_EQ(tiny.vertex_count, 0);
}

TEST(Object3D, TransformsUseTheFourthRowAndMoveFrames)
{
    Object3D o;
    fill_object(o, {v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}, {{0, 1, 2, 0}});
    add_frames(o, 1, "a", 2);
    o.vertices[0].normal = v3(0, 0, 1);
    Mat4 move;
    move.translate(10, 0, 0);
    o.transform(move, move);
    EXPECT_EQ(o.vertices[0].transformed_position.x, 11.0f);
    EXPECT_EQ(o.vertices[0].transformed_normal.x, 10.0f);
    o.apply_transform(move, Mat4());
    EXPECT_EQ(o.vertices[1].position.x, 10.0f);
    EXPECT_EQ(o.frames[0][1].position.x, 10.0f);
    o.recentre();
    EXPECT_NEAR(o.centroid().x, 0.0f, 1e-5f);
    EXPECT_NEAR(o.frames[0][0].position.x, 10.0f - 10.0f - 1.0f / 3.0f, 1e-5f);
    Object3D empty;
    EXPECT_EQ(empty.centroid().x, 0.0f);
}

TEST(Object3D, SetQuadWritesTwoFaces)
{
    Object3D o;
    o.allocate(4, 2);
    o.set_quad(0, 0, 1, 2, 3);
    EXPECT_EQ(o.faces[1].vertex[1], 2);
    EXPECT_EQ(o.faces[1].vertex[2], 3);
    EXPECT_EQ(o.faces[0].uv[1].u, 1.0f);
    EXPECT_EQ(o.faces[1].uv[2].v, 1.0f);
    o.set_quad(1, 0, 1, 2, 3);  // would write past the last face
    EXPECT_EQ(o.faces[1].vertex[0], 0);
    EXPECT_EQ(o.faces[1].uv[1].u, 1.0f);
}

}  // namespace
