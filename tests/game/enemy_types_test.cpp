// Enemy type files written by the test: sprite and 3D types, a model with
// more frames than the table holds, files that leave a type unusable, and
// each type drawn with its own pictures.
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "game/effect_meshes.h"
#include "game/enemies.h"
#include "game/enemy_types.h"
#include "game/enemy_types_load.h"
#include "game/field_drawing_constants.h"
#include "game/main_description.h"
#include "tests/game/creature_model_files.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/play_drawing_fixture.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

const std::vector<ModelVertex> TRIANGLE = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
const std::vector<ModelFace> ONE_FACE = {{{0, 1, 2}, 0, 0}};

std::string model_of(int nodes)
{
    return creature_model_of(nodes, TRIANGLE);
}

std::string type_file(const std::string& keys, const std::string& prog = "void LOOP()\r\n{\r\n}\r\n")
{
    return "BUIBUIDEF\r\n{\r\n" + keys + "}\r\nPROG\r\n{\r\n" + prog + "}\r\n";
}

class EnemyTypes : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        GameDeviceFixture::SetUp();
        folder.enter();
        folder.write("plane0.3d", creature_bytes_text(mesh3d_file(TRIANGLE, ONE_FACE)));
        folder.write("plane1.3d", creature_bytes_text(mesh3d_file(TRIANGLE, ONE_FACE)));
        g_enemy_type_count = 4;
    }
    void TearDown() override
    {
        enemy_types_free();
        g_enemy_type_count = 0;
        GameDeviceFixture::TearDown();
    }
    ScratchFolder folder;
};

TEST_F(EnemyTypes, SpriteTypeLoadsItsPlanesAndValues)
{
    folder.write("t0.txt", type_file("VIE=3\r\nTIR=40\r\nOBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\nFLIP=1\r\n"
                                     "TEXTURE2=\"none.png\"\r\n"));
    enemy_type_load(0, "t0.txt");
    EXPECT_TRUE(enemy_type_usable(0));
    EXPECT_EQ(g_enemy_life[0], 3);
    EXPECT_EQ(g_enemy_fire_chance[0], 40);
    EXPECT_EQ(g_enemy_model_frames[0], -1);
    ASSERT_NE(g_enemy_models[0][0], nullptr);
    ASSERT_NE(g_enemy_models[0][1], nullptr);
    EXPECT_EQ(g_enemy_models[0][0]->stage1_texture, ENEMY_TEXTURE_BASE);
    EXPECT_EQ(g_enemy_models[0][0]->texture_switch, 1);
    EXPECT_EQ(g_enemy_models[0][1]->stage1_texture, ENEMY_SECOND_TEXTURE_BASE);

    // A second file without VIE gets 0, not the last file's value.
    folder.write("t1.txt", type_file("OBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\n"));
    enemy_type_load(1, "t1.txt");
    EXPECT_EQ(g_enemy_life[1], 0);
    EXPECT_EQ(g_enemy_models[1][1]->stage1_texture, ENEMY_TEXTURE_BASE + 1);
    EXPECT_EQ(g_enemy_models[1][0]->texture_switch, 0);
}

TEST_F(EnemyTypes, ModelTypeClonesEveryNodeUpToSixteenFrames)
{
    folder.write("three.bin", model_of(3));
    folder.write("twenty.bin", model_of(20));
    folder.write("one.bin", model_of(1));
    folder.write("t0.txt", type_file("VIE=1\r\nMECHA=\"none.bin\"\r\n"));
    folder.write("t1.txt", type_file("VIE=1\r\nMECHA=\"one.bin\"\r\n"));
    folder.write("t2.txt", type_file("VIE=1\r\nMECHA=\"three.bin\"\r\n"));
    folder.write("t3.txt", type_file("VIE=1\r\nMECHA=\"twenty.bin\"\r\n"));
    // Only the type whose model gives no frame is said.
    testing::internal::CaptureStderr();
    enemy_type_load(0, "t0.txt");
    enemy_type_load(1, "t1.txt");
    enemy_type_load(2, "t2.txt");
    enemy_type_load(3, "t3.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), folder.path() + "/none.bin: missing: that enemy type is not drawn\n");
    EXPECT_EQ(g_enemy_model_frames[1], 1);
    EXPECT_TRUE(enemy_type_usable(2));
    EXPECT_EQ(g_enemy_model_frames[2], 3);
    EXPECT_EQ(g_enemy_anim_frames[2], 3);
    ASSERT_NE(g_enemy_models[2][2], nullptr);
    EXPECT_EQ(g_enemy_models[2][3], nullptr);
    EXPECT_EQ(g_enemy_models[2][0]->stage1_texture, ENEMY_TEXTURE_BASE + 2);
    EXPECT_EQ(g_enemy_models[2][1]->faces[0].texture, ENEMY_TEXTURE_BASE + 2);
    EXPECT_EQ(g_enemy_model_frames[3], ENEMY_MODEL_FRAMES);
    EXPECT_NE(g_enemy_models[3][ENEMY_MODEL_FRAMES - 1], nullptr);
}

TEST_F(EnemyTypes, MissingFileOrLoopMakesTheTypeUnusable)
{
    folder.write("noloop.txt", type_file("VIE=5\r\nOBJET3D_0=\"plane0.3d\"\r\n", "void OTHER()\r\n{\r\n}\r\n"));
    enemy_type_load(0, "noloop.txt");
    EXPECT_FALSE(enemy_type_usable(0));
    enemy_type_load(1, "missing.txt");
    EXPECT_FALSE(enemy_type_usable(1));
    EXPECT_EQ(g_enemy_life[1], 0);
}

TEST_F(EnemyTypes, DrawingCountsTheHitFlashDownAndDrawsEachEnemyAndShadowOnce)
{
    folder.write("three.bin", model_of(3));
    folder.write("t0.txt", type_file("OBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\n"));
    folder.write("t1.txt", type_file("MECHA=\"three.bin\"\r\n"));
    enemy_type_load(0, "t0.txt");
    enemy_type_load(1, "t1.txt");
    effect_meshes_build();
    g_enemy_count = 0;
    enemy_spawn_at(0.3f, 0.5f, 0);
    enemy_spawn_at(0.6f, 0.5f, 1);
    g_enemies[0].hit_timer = 5;
    g_enemies[1].frame = 2, g_enemies[1].next_frame = 9;  // a frame past the count is never read
    g_renderer.begin_frame();
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    enemy_draw_shadows();
    const int shadow_draws = trace_count("DrawIndexedPrimitive");
    enemy_draw_all();
    const int draws = trace_count("DrawIndexedPrimitive") - shadow_draws;
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    EXPECT_EQ(shadow_draws, 2);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(g_enemies[0].hit_timer, 4);
    g_enemy_count = 0;
}

TEST_F(EnemyTypes, StartUpReadsTheMainDescriptionAndEveryType)
{
    folder.write("data/scripts/SCRIPTPRINCIPAL.TXT",
                 "BUIBUI\r\n{\r\nNBRE=2\r\nFICHIER=\"data/buibui/b\"\r\n}\r\n");
    folder.write("data/buibui/b0.txt", type_file("VIE=2\r\nOBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\n"));
    folder.write("data/buibui/b1.txt", type_file("VIE=4\r\nOBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\n"));
    enemy_types_load();
    EXPECT_EQ(g_enemy_type_count, 2);
    EXPECT_TRUE(enemy_type_usable(0));
    EXPECT_TRUE(enemy_type_usable(1));
    EXPECT_EQ(g_enemy_life[1], 4);
    main_description_reset();
}

// Each type's pictures are flat colours of their own, each lighting its own
// channels, and the highlight map is black, so that the channels drawn tell
// which picture a type was given (a type without its picture is drawn white
// or not at all): a sprite type with a second picture shows it once its
// phase passes the flip, one without shows its first all along, and a model
// type its own.
using Colour = std::array<int, 3>;
constexpr Colour RED = {255, 0, 0}, GREEN = {0, 255, 0}, BLUE = {0, 0, 255}, YELLOW = {255, 255, 0};
constexpr int SEEN_PIXELS = 200;  // lit pixels of one enemy, at least
constexpr int LIT_CHANNEL = 60;   // a channel of their mean colour is lit above this

// A triangle across the view once turned as model types are (a quarter turn
// about y).
const std::vector<ModelVertex> MODEL_TRIANGLE = {{0, 0, 0, 0, 0}, {0, 0, 1, 1, 0}, {0, 1, 0, 0, 1}};

class EnemyTypePictures : public PlayDrawingFixture {
protected:
    void SetUp() override
    {
        PlayDrawingFixture::SetUp();
        folder.enter();
        folder.write("plane0.3d", creature_plane_of(TRIANGLE));
        folder.write("plane1.3d", creature_plane_of(TRIANGLE));
        folder.write("model.bin", creature_model_of(2, MODEL_TRIANGLE));
        for (const auto& [name, colour] :
             {std::pair{"red", RED}, {"blue", BLUE}, {"green", GREEN}, {"yellow", YELLOW}})
            picture_write(std::string(name) + ".png", colour);
        make_texture(PHONG_TEXTURE, 8, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = 0, p[3] = 255; });
        g_enemy_type_count = 3;
    }
    void TearDown() override
    {
        g_enemy_count = 0;
        enemy_types_free();
        g_enemy_type_count = 0;
        PlayDrawingFixture::TearDown();
    }

    void picture_write(const std::string& name, const Colour& colour)
    {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 8 * 8; ++i)
            rgba.insert(rgba.end(), {uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2]), 255});
        ASSERT_EQ(png_write_file((folder.path() + "/" + name).c_str(), 8, 8, rgba.data(), PngWriteOptions{}), 0);
    }

    // The one enemy of the type, at the phase and twice its size, drawn alone:
    // the number of lit pixels and their mean colour.
    static std::pair<int, Colour> enemy_seen(int type, float phase)
    {
        g_enemy_count = 0;
        enemy_spawn_at(0.4f, 0.25f, type);
        if (g_enemy_count != 1) return {0, {}};
        g_enemies[0].phase = phase;
        g_enemies[0].zoom = 2.0f;
        const std::vector<uint8_t> rgba = frame([] {
            play_view_set(0.0f, 0.0f, false);
            g_renderer.set_state(StateCategory::Cull, CullCode::None);
            enemy_draw_all();
        });
        int lit = 0;
        Colour sum = {0, 0, 0};
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] <= 60) continue;
            ++lit;
            for (size_t k = 0; k < 3; ++k) sum[k] += rgba[i + k];
        }
        for (int& channel : sum) channel = lit > 0 ? channel / lit : 0;
        return {lit, sum};
    }

    ScratchFolder folder;
};

TEST_F(EnemyTypePictures, EachTypeIsDrawnWithItsOwnPictures)
{
    folder.write("t0.txt", type_file("MECHA=\"model.bin\"\r\nTEXTURE=\"yellow.png\"\r\n"));
    folder.write("t1.txt", type_file("OBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\nTEXTURE=\"red.png\"\r\n"
                                     "TEXTURE2=\"blue.png\"\r\n"));
    folder.write("t2.txt", type_file("OBJET3D_0=\"plane0.3d\"\r\nOBJET3D_1=\"plane1.3d\"\r\nTEXTURE=\"green.png\"\r\n"));
    for (int t = 0; t < g_enemy_type_count; ++t) enemy_type_load(t, ("t" + std::to_string(t) + ".txt").c_str());
    const struct {
        int type;
        float phase;  // the flip of a sprite type is at 0.5
        Colour colour;
    } cases[] = {
        {0, 0.2f, YELLOW}, {1, 0.2f, RED}, {1, 0.8f, BLUE}, {2, 0.2f, GREEN}, {2, 0.8f, GREEN},
    };
    for (const auto& c : cases) {
        const auto [lit, mean] = enemy_seen(c.type, c.phase);
        SCOPED_TRACE("type " + std::to_string(c.type) + " at phase " + std::to_string(c.phase));
        EXPECT_GT(lit, SEEN_PIXELS);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(mean[k] > LIT_CHANNEL, c.colour[k] > 0)
                << "channel " << k << " of the mean colour " << mean[0] << " " << mean[1] << " " << mean[2];
    }
}

}  // namespace
