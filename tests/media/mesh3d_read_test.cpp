/*
 * Builds mesh files in memory with mesh3d_file, reads them back with mesh3d_read_memory and checks
 * the object or the fault text. One test covers normals shared across vertex numbers, the other
 * covers empty, damaged and shortened files. A successful read hands over an Object3D that the
 * test must delete; a refused one gives null.
 */
#include "media/mesh3d_read.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/writers/model_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The caller owns the object and must delete it; null means the file was refused.
Object3D* read(const Bytes& file)
{
    return mesh3d_read_memory(file.data(), file.size());
}

TEST(Mesh3dRead, FacesMeetingAtAPositionShareItsNormal)
{
    // Two triangles at a right angle that share the edge x = 0..1 through
    // different vertex numbers.
    const std::vector<ModelVertex> v = {{0, 0, 0, 0.5f, 0.25f}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0},
                                        {0, 0, 0, 0, 0},        {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}};
    // The first face lies in the plane z = 0, the second in y = 0. Vertices 0 and 3 share a
    // position, as do 1 and 4. Without sharing, their unit normals would be about 1.41 apart.
    const std::vector<ModelFace> f = {{{0, 1, 2}, 0, 0}, {{3, 5, 4}, 0, 0}};
    // The second round shows that the six magic bytes are not checked.
    for (const char* magic : {"3Dv1.0", "XXXXXX"}) {
        Object3D* o = read(mesh3d_file(v, f, magic));
        ASSERT_NE(o, nullptr) << magic;
        EXPECT_EQ(o->vertex_count, 6);
        EXPECT_EQ(o->vertices[0].uv0.u, 0.5f);
        EXPECT_EQ(o->faces[1].vertex[1], 5);
        EXPECT_EQ(o->name[0], 0);
        for (int a : {0, 1}) {
            const Vec3 d = o->vertices[a].normal.sub(o->vertices[a + 3].normal);
            EXPECT_LT(d.length(), 1e-6f) << "vertex " << a;
        }
        EXPECT_GT(o->vertices[0].normal.length(), 0.99f);
        delete o;
    }
}

TEST(Mesh3dRead, EmptyAndDamagedFiles)
{
    Object3D* empty = read(mesh3d_file({}, {}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->vertex_count, 0);
    EXPECT_EQ(empty->face_count, 0);
    delete empty;

    // The size is 18 header bytes + 3 x 20 for the vertices + 12 for the face = 90.
    const Bytes good = mesh3d_file({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{{0, 1, 2}, 0, 0}});
    Bytes bad_index = good;
    // This byte lies in the face record, bytes 78 to 89. Index 3 is the first one out of range for
    // three vertices.
    bad_index.at(good.size() - 4) = 3;
    Bytes huge_count = good;
    // Byte 13 is the top byte of the little-endian vertex count, making it 0x7F000003. The bytes
    // needed then exceed 32 bits, so the size must be worked out in a wider type.
    huge_count[13] = 0x7F;
    Bytes negative = good;
    // Byte 17 is the top byte of the face count: 1 becomes 0x80000001, which is negative.
    negative[17] = 0x80;
    // Each fault in words; a read that succeeds leaves no words behind.
    const struct {
        Bytes file;
        const char* fault;
    } faults[] = {
        {Bytes{}, "empty"},
        {Bytes(17, 0), "cut short inside its 18-byte header"},
        {bad_index, "face 0 names vertex 3 of 3"},
        {huge_count, "2130706435 vertices and 1 faces that need 42614128730 bytes, in a file of 90"},
        {negative, "a vertex count of 3 and a face count of -2147483647"},
        {Bytes(good.begin(), good.end() - 1), "3 vertices and 1 faces that need 90 bytes, in a file of 89"},
    };
    ASSERT_EQ(good.size(), 90u);
    for (const auto& c : faults) {
        std::string fault;
        EXPECT_EQ(mesh3d_read_memory(c.file.data(), c.file.size(), &fault), nullptr) << c.fault;
        EXPECT_EQ(fault, c.fault);
    }
    // A successful read must clear the old text, not merely leave it alone.
    std::string fault = "left from before";
    Object3D* read_well = mesh3d_read_memory(good.data(), good.size(), &fault);
    EXPECT_NE(read_well, nullptr);
    EXPECT_EQ(fault, "");
    delete read_well;
    for (size_t cut = 0; cut < good.size(); cut++) EXPECT_EQ(read(Bytes(good.begin(), good.begin() + long(cut))), nullptr);
    EXPECT_EQ(mesh3d_read((testing::TempDir() + "no_such_mesh.3d").c_str()), nullptr);
}

}  // namespace
