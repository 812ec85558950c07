#include "media/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "tools/writers/model_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

ModelNodeHeader header(const char* name, float x = 0)
{
    ModelNodeHeader h;
    h.name = name;
    h.header_id = 7;
    h.position[0] = x;
    return h;
}

const std::vector<ModelVertex> TRIANGLE = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
const std::vector<ModelFace> ONE_FACE = {{{0, 1, 2}, 0, 0}};

void load(Scene& scene, const Bytes& file)
{
    scene.load_memory(file.data(), file.size());
}

TEST(SceneLoad, SixteenBitFormFlipsYAndScalesUv)
{
    Bytes file = {'B', '!', 0, 0, 3, 0, 1, 0};
    const int16_t positions[3][3] = {{10, 20, 30}, {0, 0, 0}, {5, 0, 0}};
    const uint8_t uv[3][2] = {{255, 0}, {0, 0}, {0, 255}};
    for (int v = 0; v < 3; v++) {
        uint8_t record[16] = {};
        memcpy(record, positions[v], 6);
        record[12] = uv[v][0];
        record[13] = uv[v][1];
        file.insert(file.end(), record, record + 16);
    }
    const uint8_t face[16] = {0, 0, 0, 0, 1, 0, 2, 0};
    file.insert(file.end(), face, face + 16);
    Scene scene;
    load(scene, file);
    ASSERT_NE(scene.nodes.first, nullptr);
    const Object3D* m = scene.nodes.first->mesh;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices[0].position.y, -20.0f);
    EXPECT_EQ(m->vertices[0].position.z, 30.0f);
    EXPECT_EQ(m->vertices[0].uv0.u, 1.0f);
    EXPECT_EQ(m->vertices[0].uv0.v, 0.0f);
    EXPECT_EQ(m->faces[0].vertex[2], 2);
}

TEST(SceneLoad, OlderSingleMeshFormGivesNodeZero)
{
    Scene scene;
    load(scene, mesh3d_file(TRIANGLE, ONE_FACE));
    ASSERT_EQ(scene.nodes.count, 1);
    const SceneNode* n = scene.nodes.first;
    EXPECT_EQ(n->id, 0);
    EXPECT_EQ(n->flags, 1);
    EXPECT_STREQ(n->mesh->name, "OBJECT");
    EXPECT_EQ(n->transform.scale.x, 1.0f);
    EXPECT_EQ(n->transform.rotation.w, 1.0f);
    EXPECT_EQ(n->mesh->vertices[1].colour.w, 1.0f);
    EXPECT_EQ(n->mesh->vertices[0].normal.z, -1.0f);
    // A second load replaces node 0's mesh.
    load(scene, mesh3d_file({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {9, 9, 9, 0, 0}}, ONE_FACE));
    EXPECT_EQ(scene.nodes.count, 1);
    EXPECT_EQ(scene.nodes.first->mesh->vertex_count, 4);
}

Bytes chunked_sample()
{
    ModelChunkWriter w;
    w.header();
    w.info(11, 12, 13);
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    w.material(0, -1, grey, grey, grey);
    w.material(-1, 1, grey, grey, grey);
    w.texture(3, "C:\\art\\brick.png");
    const float uv[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    w.texture_ex(4, "glow.png", uv);
    w.mesh(0, 5, header("paddle", 4), TRIANGLE, ONE_FACE);
    w.mesh(0x08, 6, header("marker"), {}, {});
    w.mesh(0, 5, header("paddle", 4), {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}},
           {{{0, 1, 2}, 0, 1}, {{0, 2, 3}, 0, 0}});
    w.mesh(0x08, 9, header("paddle"), {}, {});
    w.end();
    w.tag("MESH");  // after ENDF: never read
    return w.bytes;
}

TEST(SceneLoad, ChunkedFileInOneOrTwoBlocks)
{
    const Bytes stream = chunked_sample();
    for (size_t split : {stream.size(), size_t(1), stream.size() / 2, size_t(0)}) {
        Bytes file = model_file(stream, split);
        file[9] = 0xA5;  // the four bytes after the magic are not read
        Scene scene;
        load(scene, file);
        ASSERT_EQ(scene.nodes.count, 3) << "split " << split;
        EXPECT_EQ(scene.info[2], 13);
        const SceneNode* paddle = scene.nodes.first;
        EXPECT_EQ(paddle->id, 5);
        ASSERT_NE(paddle->mesh, nullptr);
        EXPECT_EQ(paddle->mesh->vertex_count, 4);  // the second MESH replaced the first
        EXPECT_EQ(paddle->mesh->faces[0].texture, 1);
        EXPECT_EQ(paddle->mesh->faces[0].material, 0);
        EXPECT_EQ(paddle->mesh->pivot.x, 4.0f);
        EXPECT_EQ(paddle->info0, 11);
        EXPECT_EQ(paddle->header_id, 7);
        const SceneNode* marker = paddle->next;
        EXPECT_EQ(marker->name, "marker");
        EXPECT_EQ(marker->flags, 8);
        EXPECT_EQ(marker->mesh, nullptr);
        EXPECT_EQ(scene.find_node("paddle")->id, 9);
        EXPECT_EQ(scene.find_node("none"), nullptr);
        ASSERT_EQ(scene.materials.count, 2);
        EXPECT_EQ(scene.material_at(5)->texture2, 1);
        EXPECT_EQ(scene.material_at(-3)->texture, 0);
        EXPECT_EQ(scene.texture_at(0)->file_name, "C:\\art\\brick.png");
        EXPECT_EQ(scene.texture_at(0)->param0, 8);
        EXPECT_EQ(scene.texture_at(1)->uv_matrix.m[5], 2.0f);
        EXPECT_EQ(scene.texture_at(1)->number, 4);
        scene.clear();
        EXPECT_EQ(scene.nodes.count, 0);
        EXPECT_EQ(scene.material_at(0), nullptr);
    }
}

// A block with a zero length has none of its bytes read, so the next block's
// lengths follow at once; a block of one byte has that byte read.
TEST(SceneLoad, BlockLengthsSayWhereTheNextBlockStarts)
{
    const Bytes whole = model_file(chunked_sample(), 0);  // block 0 empty, block 1 the whole stream
    const size_t first_lengths = 9 + 4 + 24;
    struct Case {
        uint32_t packed, unpacked;
        size_t bytes;
    };
    for (const Case& c : {Case{5, 0, 0}, Case{0, 7, 0}, Case{1, 4, 1}}) {
        Bytes file(whole.size() + c.bytes, 0);
        std::copy(whole.begin(), whole.begin() + long(first_lengths), file.begin());
        memcpy(&file[first_lengths], &c.packed, 4);
        memcpy(&file[first_lengths + 4], &c.unpacked, 4);
        const long rest = long(first_lengths + 8);
        std::copy(whole.begin() + rest, whole.end(), file.begin() + rest + long(c.bytes));
        Scene scene;
        load(scene, file);
        EXPECT_EQ(scene.nodes.count, 3) << "first block " << c.packed << " packed, " << c.unpacked << " unpacked";
    }
}

TEST(SceneLoad, PackedAndFloatFramesGoIntoTheMesh)
{
    ModelChunkWriter w;
    w.mesh(0, 1, header("body"), TRIANGLE, ONE_FACE);
    const float low[3] = {-1, -2, -3}, high[3] = {1, 2, 3};
    w.packed_frames(1, 3, "walk", low, high, {0, 0x3FFFFFFF, 0x200u << 20, 0, 0, 0});
    w.float_frames(2, 3, "x", std::vector<float>(9, 1.0f));  // node 2 has no mesh
    w.mesh(0, 3, header("other"), TRIANGLE, ONE_FACE);
    w.float_frames(3, 2, "y", std::vector<float>(6, 1.0f));  // two vertices for a mesh of three
    w.end();
    Scene scene;
    load(scene, model_file(w.bytes, w.bytes.size()));
    const SceneNode* body = scene.nodes.first;
    const Object3D* m = body->mesh;
    ASSERT_EQ(m->frame_count, 2);
    EXPECT_EQ(body->frame_count, 2);
    EXPECT_EQ(body->anim_value, 4);
    EXPECT_STREQ(m->frame_names, "walk");
    const FrameVertex* f0 = m->frames[0];
    EXPECT_EQ(f0[0].position.x, -1.0f);
    EXPECT_EQ(f0[0].position.z, -3.0f);
    EXPECT_FLOAT_EQ(f0[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(f0[1].position.y, 2.0f);
    EXPECT_FLOAT_EQ(f0[1].position.z, 3.0f);
    EXPECT_NEAR(f0[2].position.x, 512.0f / 1023.0f * 2 - 1, 1e-6f);
    EXPECT_EQ(m->frames[1][2].position.x, -1.0f);
    EXPECT_EQ(body->next->mesh, nullptr);
    EXPECT_EQ(body->next->next->mesh->frame_count, 0);
}

TEST(SceneLoad, AnimationKeysMergeByKeyValue)
{
    ModelChunkWriter w;
    w.info(0, 0, 42);
    w.tag("ANIM");  // rotations
    for (int v : {4, 2, 0, 1}) w.i32(v);
    w.i32(10);
    for (float q : {0.0f, 0.0f, 2.0f, 0.0f}) w.f32(q);
    w.i32(20);
    for (float q : {0.0f, 0.0f, 0.0f, 1.0f}) w.f32(q);
    w.tag("ANIM");  // positions, one new key
    for (int v : {4, 2, 0, 2}) w.i32(v);
    w.i32(20);
    for (float p : {1.0f, 2.0f, 3.0f}) w.f32(p);
    w.i32(30);
    for (float p : {4.0f, 5.0f, 6.0f}) w.f32(p);
    w.tag("ANIM");  // combined
    for (int v : {4, 1, 0, 0}) w.i32(v);
    w.i32(10);
    for (float x : {7.0f, 8.0f, 9.0f, 0.0f, 1.0f, 0.0f, 0.0f}) w.f32(x);
    w.end();
    Scene scene;
    load(scene, model_file(w.bytes, w.bytes.size()));
    const SceneNode* n = scene.nodes.first;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->anim_value, 42);
    ASSERT_EQ(n->keys.count, 3);
    const SceneKey* k10 = n->keys.find(10);
    EXPECT_EQ(k10->rotation->y, 1.0f);
    EXPECT_EQ(k10->position->x, 7.0f);
    const SceneKey* k20 = n->keys.find(20);
    EXPECT_EQ(k20->rotation->w, 1.0f);
    EXPECT_EQ(k20->position->z, 3.0f);
    const SceneKey* k30 = n->keys.find(30);
    EXPECT_EQ(k30->rotation->w, 1.0f);  // identity given to a position-only key
    EXPECT_EQ(k30->position->y, 5.0f);
    EXPECT_EQ(n->keys.find(10)->next->key, 20);
}

TEST(SceneLoad, DamagedChunksEndTheReadingCleanly)
{
    struct Case {
        const char* name;
        Bytes stream;
        int nodes;
        bool mesh;
    };
    std::vector<Case> cases;
    {
        ModelChunkWriter w;  // a face naming vertex 3 of 3
        w.mesh(0, 1, header("a"), TRIANGLE, {{{0, 1, 3}, 0, 0}});
        w.mesh(0x08, 2, header("b"), {}, {});
        cases.push_back({"face index out of range", w.bytes, 2, false});
    }
    {
        ModelChunkWriter w;  // vertex count far beyond the stream
        w.tag("MESH");
        w.i32(0);
        w.i32(1);
        w.node_header(header("a"));
        w.i32(100000000);
        w.i32(1);
        cases.push_back({"vertex count too large", w.bytes, 1, false});
    }
    {
        ModelChunkWriter w;  // a name with no terminator
        w.tag("TEX_");
        w.i32(1);
        w.bytes.insert(w.bytes.end(), 10, 'a');
        cases.push_back({"unterminated name", w.bytes, 0, false});
    }
    {
        ModelChunkWriter w;  // skin influence count above 32
        w.mesh(0x04, 1, header("a"), TRIANGLE, ONE_FACE);
        w.i32(0);
        w.i32(33);
        cases.push_back({"too many influences", w.bytes, 1, false});
    }
    {
        ModelChunkWriter w;  // negative frame count
        w.mesh(0, 1, header("a"), TRIANGLE, ONE_FACE);
        w.tag("ANI3");
        for (int v : {1, -5, 0, 0x40, 0, 3}) w.i32(v);
        cases.push_back({"negative frame count", w.bytes, 1, true});
    }
    {
        ModelChunkWriter w;  // skin block read whole
        w.mesh(0x04, 1, header("a"), TRIANGLE, ONE_FACE);
        w.i32(0);
        for (int v = 0; v < 3; v++) {
            w.i32(1);
            for (float x : {1.0f, 2.0f, 3.0f}) w.f32(x);
            w.i32(4);
            w.i32(5);
            w.f32(0.5f);
        }
        w.i32(1);
        w.i32(0);
        w.i32(0);
        w.mesh(0x08, 2, header("b"), {}, {});
        cases.push_back({"sound skin block", w.bytes, 2, true});
    }
    {
        ModelChunkWriter w;  // vertices without influences: four bytes each, to the stream's end
        std::vector<ModelVertex> vertices;
        for (int v = 0; v < 20; v++) vertices.push_back({float(v), float(v % 2), 0, 0, 0});
        w.mesh(0x04, 1, header("a"), vertices, ONE_FACE);
        w.i32(0);
        for (int v = 0; v < 20; v++) w.i32(0);
        w.i32(-1);
        cases.push_back({"skin without influences", w.bytes, 1, true});
    }
    for (const Case& c : cases) {
        Scene scene;
        load(scene, model_file(c.stream, c.stream.size()));
        EXPECT_EQ(scene.nodes.count, c.nodes) << c.name;
        if (scene.nodes.first) {
            EXPECT_EQ(scene.nodes.first->mesh != nullptr, c.mesh) << c.name;
        }
    }
}

TEST(SceneLoad, CutAndFlippedFilesStayInBounds)
{
    const Bytes stream = chunked_sample();
    for (size_t cut = 0; cut <= stream.size(); cut++) {
        Scene scene;
        load(scene, model_file(Bytes(stream.begin(), stream.begin() + long(cut)), cut));
        ASSERT_LE(scene.nodes.count, 3);
    }
    const Bytes file = model_file(stream, stream.size() / 3);
    std::mt19937 rng(8);
    for (int round = 0; round < 400; round++) {
        Bytes bad = file;
        for (int k = 0; k < 3; k++) bad[9 + rng() % (bad.size() - 9)] ^= uint8_t(1u << (rng() % 8));
        Scene scene;
        load(scene, bad);
        const Bytes old_form = mesh3d_file(TRIANGLE, ONE_FACE);
        Bytes bad_old = old_form;
        bad_old[6 + rng() % (bad_old.size() - 6)] ^= uint8_t(1u << (rng() % 8));
        load(scene, bad_old);
    }
}

TEST(SceneLoad, MissingFileOrUnknownMagicLeavesTheSceneUnchanged)
{
    Scene scene;
    scene.add_node(3);
    scene.load((testing::TempDir() + "no_such_model.qev").c_str());
    // A whole file under another version's magic, and one too short for any.
    Bytes other = model_file(chunked_sample(), 0);
    other[8] = '2';
    load(scene, other);
    load(scene, Bytes{'Q', 'E', 'V', '3', 'D'});
    EXPECT_EQ(scene.nodes.count, 1);
    EXPECT_EQ(scene.nodes.first->id, 3);
}

}  // namespace
