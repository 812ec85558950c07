#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/container.h"
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "media/scene.h"
#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

namespace {

const float GREY[3] = {0.5f, 0.25f, 0.125f};

// Node 1: a face with material 0 (texture 0), then a face with material 1
// (no texture) sharing vertex 2; material 2 has a second texture.
std::vector<uint8_t> textured_model(const char* first_texture)
{
    ModelChunkWriter w;
    w.material(0, -1, GREY, GREY, GREY);
    w.material(-1, -1, GREY, GREY, GREY);
    w.material(1, 1, GREY, GREY, GREY);
    w.texture(1, first_texture);
    const float uv[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    w.texture_ex(2, "missing.png", uv);
    ModelNodeHeader h;
    h.name = "body";
    w.mesh(0, 1, h, {{0, 0, 0, 0.25f, 0.25f}, {1, 0, 0, 0.5f, 0}, {0, 1, 0, 0.75f, 0.5f}, {1, 1, 0, 0, 0}},
           {{{0, 1, 2}, 0, 0}, {{1, 3, 2}, 0, 1}});
    h.name = "glow";
    w.mesh(0, 2, h, {{0, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {{{0, 1, 2}, 0, 2}});
    w.end();
    return model_file(w.bytes, w.bytes.size());
}

class SceneTextures : public testing::Test {
protected:
    std::unique_ptr<Renderer> r = std::make_unique<Renderer>();
    Scene scene;
    std::string dir;

    void SetUp() override
    {
        dir = testing::TempDir() + "scene_textures_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::create_directories(dir);
        scene.renderer = r.get();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void load(const char* first_texture = "C:\\art\\wood.png")
    {
        const std::vector<uint8_t> file = textured_model(first_texture);
        scene.load_memory(file.data(), file.size());
        ASSERT_EQ(scene.nodes.count, 2);
    }
};

TEST_F(SceneTextures, OptionOneAloneMapsGroupsTagsAndCoordinates)
{
    load();
    scene.set_option(0, 0);
    scene.set_option(2, 0);
    scene.upload_group_textures(0, dir.c_str());
    const Object3D* body = scene.nodes.first->mesh;
    EXPECT_EQ(body->faces[0].texture, 0);  // still the material index
    EXPECT_EQ(body->faces[0].group, 0);
    EXPECT_EQ(body->vertices[0].tag, 0);
    EXPECT_FLOAT_EQ(body->vertices[0].uv0.u, 0.25f);
    EXPECT_FLOAT_EQ(body->vertices[0].uv0.v, 0.75f);
    // Vertex 2 was last a corner of the untextured face: tag -1, uv kept.
    EXPECT_EQ(body->vertices[2].tag, -1);
    EXPECT_FLOAT_EQ(body->vertices[2].uv0.u, 0.75f);
    EXPECT_FLOAT_EQ(body->vertices[2].uv0.v, 0.5f);
    EXPECT_EQ(scene.nodes.first->second_textures, 0);
    // The second node's material names texture 1 and a second texture: the
    // uv matrix of texture 1 applies, and second_textures is set.
    const SceneNode* glow = scene.nodes.first->next;
    EXPECT_EQ(glow->second_textures, 1);
    EXPECT_FLOAT_EQ(glow->mesh->vertices[0].uv0.u, 1.0f);
    EXPECT_FLOAT_EQ(glow->mesh->vertices[0].uv0.v, 1.0f - 1.5f);
    EXPECT_EQ(scene.name, "QEV3D_GROUP_0");
    EXPECT_EQ(r->main_textures->count, 0);
}

TEST_F(SceneTextures, OptionZeroLoadsPicturesUnderTheGroupTag)
{
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    PngWriteOptions o;
    ASSERT_EQ(png_write_file((dir + "wood.png").c_str(), 8, 8, rgba.data(), o), 0);
    load();
    scene.set_option(2, 0);
    scene.upload_group_textures(3, dir.c_str());
    EXPECT_EQ(scene.name, "QEV3D_GROUP_3");
    const SceneTexture* wood = scene.texture_at(0);
    const SceneTexture* missing = scene.texture_at(1);
    EXPECT_EQ(wood->has_alpha, 1);
    ASSERT_TRUE(r->texture_exists(wood->texture_id));
    EXPECT_EQ(r->main_textures->get(wood->texture_id)->width, 8);
    EXPECT_STREQ(r->main_textures->get(wood->texture_id)->owner_tag, "QEV3D_GROUP_3");
    ASSERT_TRUE(r->texture_exists(missing->texture_id));
    EXPECT_EQ(r->main_textures->get(missing->texture_id)->width, 32);
    const Object3D* body = scene.nodes.first->mesh;
    EXPECT_EQ(body->faces[0].texture, wood->texture_id);
    EXPECT_EQ(body->faces[0].group, 1);
    EXPECT_EQ(body->faces[1].texture, scene.default_texture);
    EXPECT_EQ(scene.nodes.first->next->mesh->faces[0].texture2, missing->texture_id);
    EXPECT_EQ(r->main_textures->owner_tag, nullptr);
}

TEST_F(SceneTextures, OptionTwoGivesMaterialColoursToTextures)
{
    load();
    scene.set_option(0, 0);
    scene.set_option(1, 0);
    scene.upload_group_textures(1, dir.c_str());
    const SceneMaterial* plain = scene.material_at(1);
    ASSERT_TRUE(r->texture_exists(plain->texture));
    const TextureMaterial* m = r->texture_material(plain->texture);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->diffuse[1], 0.25f);
    EXPECT_FLOAT_EQ(m->specular[3], 1.0f);
    EXPECT_EQ(r->main_textures->count, 1);
}

TEST_F(SceneTextures, WidePicturesArePaddedToASquare)
{
    std::vector<uint8_t> rgb(16 * 2 * 3, 90);
    PngWriteOptions o;
    o.colour_type = 2;
    ASSERT_EQ(png_write_file((dir + "wide.png").c_str(), 16, 2, rgb.data(), o), 0);
    load("wide.png");
    scene.set_option(2, 0);
    scene.upload_group_textures(0, dir.c_str());
    const SceneTexture* wide = scene.texture_at(0);
    ASSERT_TRUE(r->texture_exists(wide->texture_id));
    EXPECT_EQ(r->main_textures->get(wide->texture_id)->width, 16);
    EXPECT_EQ(wide->has_alpha, 0);
}

TEST_F(SceneTextures, ClearFreesTheNodesWithTheirMeshesAndContainers)
{
    load();
    SceneNode* body = scene.nodes.first;
    body->container = new VertexBufferContainer;
    body->container2 = new VertexBufferContainer;
    body->extra = static_cast<uint8_t*>(malloc(16));
    body->extra_count = 16;
    scene.clear();
    EXPECT_EQ(scene.nodes.count, 0);
    EXPECT_EQ(scene.nodes.first, nullptr);
    EXPECT_EQ(scene.materials.count, 0);
    EXPECT_EQ(scene.textures.count, 0);
}

}  // namespace
