#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/mesh/object3d.h"
#include "tests/engine/mesh/mesh_fixtures.h"

namespace {

TEST(MeshBuilder, AppendsTransformedPartsWithShiftedIndices)
{
    Object3D part;
    fill_object(part, {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {{0, 1, 2, 5}});
    MeshBuilder builder(6, 2);
    Mat4 place;
    place.translate(0, 0, 2);
    part.transform(place, Mat4());
    EXPECT_TRUE(builder.append(part));
    place.translate(0, 0, 2);
    part.transform(place, Mat4());
    EXPECT_TRUE(builder.append(part));
    EXPECT_FALSE(builder.append(part));  // beyond the capacity
    Object3D* whole = builder.to_object();
    ASSERT_EQ(whole->vertex_count, 6);
    ASSERT_EQ(whole->face_count, 2);
    EXPECT_EQ(whole->vertices[4].position.z, 4.0f);
    EXPECT_EQ(whole->faces[1].vertex[2], 5);
    EXPECT_EQ(whole->faces[1].material, 5);
    EXPECT_EQ(whole->faces[1].corner[0], whole->vertices + 3);
    delete whole;
}

ByteStream stream_of(const std::vector<uint8_t>& bytes)
{
    ByteStream s;
    s.data = static_cast<uint8_t*>(malloc(bytes.size()));
    memcpy(s.data, bytes.data(), bytes.size());
    s.size = uint32_t(bytes.size());
    return s;
}

TEST(ByteStream, ReadsLittleEndianAndFailsPastTheEnd)
{
    ByteStream s = stream_of({0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80, 0x3F, 'h', 'i', 0, 'x', 'y'});
    EXPECT_EQ(s.read_int(), 0x04030201);
    EXPECT_EQ(s.int_at(0), 0x04030201);
    EXPECT_EQ(s.float_at(4), 1.0f);
    EXPECT_EQ(s.int_at(10), 0);  // would end past the data
    EXPECT_EQ(s.read_float(), 1.0f);
    EXPECT_STREQ(s.read_text(), "hi");
    EXPECT_FALSE(s.failed);
    EXPECT_EQ(s.read_text(), nullptr);  // "xy" has no terminator
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.read_int(), 0);
    EXPECT_EQ(s.remaining(), 0u);
    s.free();
    EXPECT_EQ(s.data, nullptr);

    ByteStream t = stream_of({1, 2, 3});
    EXPECT_EQ(t.take(4), nullptr);
    t.free();
    ByteStream u = stream_of({1, 2, 3});
    uint8_t* two = u.take(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(u.position, 2);
    free(two);
    u.free();
}

TEST(MaterialIdList, AppendsInOrder)
{
    MaterialIdList list;
    for (int m : {4, 1, 9}) list.append(m);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.first->next->material, 1);
    EXPECT_EQ(list.last->previous->material, 1);
    list.clear();
    EXPECT_EQ(list.first, nullptr);
}

}  // namespace
