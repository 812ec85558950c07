// The paddle: its slicers and layouts, the ornament and gun choices, the
// model's loading with its fall-back to sprites, and golden pictures of the
// sprite paddle and the model paddle.
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "game/front_end_values.h"
#include "game/paddle_draw.h"
#include "game/paddle_model.h"
#include "game/sprite_sheets.h"
#include "tests/game/level_fixture_folder.h"
#include "tests/game/play_drawing_fixture.h"
#include "tools/writers/model_writer.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float EPS = 1e-5f;

TEST(PaddleSlices, EachSlicerCutsTheSourceAtItsFractions)
{
    // Only the u range of 0.2 to 0.8 is cut: a cut at 1/12 falls on u = 0.2 + 0.6 / 12 = 0.25. The
    // colours of 0.5 and the alpha of 0.2 must not carry over, as the pieces come out white and
    // opaque.
    const SpriteQuad source = {0.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.3f, 0.8f, 0.4f, 6};
    struct Case {
        void (*slicer)(SpriteQuad*, const SpriteQuad&);
        float cuts[5][2];
    };
    // The segmented cut leaves out 1/12 to 5/24 and 19/24 to 11/12 of the source; the other two
    // cover it without a gap.
    const Case cases[] = {
        {paddle_slices_make,
         {{0, 1.f / 12}, {1.f / 12, 5.f / 24}, {5.f / 24, 19.f / 24}, {19.f / 24, 11.f / 12}, {11.f / 12, 1}}},
        {paddle_slices_make_segmented,
         {{0, 1.f / 12}, {5.f / 24, 5.f / 12}, {5.f / 12, 7.f / 12}, {7.f / 12, 19.f / 24}, {11.f / 12, 1}}},
        {paddle_slices_make_wide, {{0, 0.25f}, {0.25f, 0.325f}, {0.325f, 0.675f}, {0.675f, 0.75f}, {0.75f, 1}}},
    };
    for (const Case& c : cases) {
        SpriteQuad out[5];
        c.slicer(out, source);
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(out[i].u_left, 0.2f + 0.6f * c.cuts[i][0], EPS) << i;
            EXPECT_NEAR(out[i].u_right, 0.2f + 0.6f * c.cuts[i][1], EPS) << i;
            EXPECT_EQ(out[i].v_top, 0.3f);
            EXPECT_EQ(out[i].v_bottom, 0.4f);
            EXPECT_EQ(out[i].texture_id, 6);
            EXPECT_EQ(out[i].r + out[i].g + out[i].b + out[i].a, 4.0f);
        }
    }
}

TEST(PaddleLayout, StretchSpanAndOverhangFollowTheWidth)
{
    struct Case {
        float w, stretch, span;
    };
    // The values fit a stretch of 0.05 * (w - 0.75), held at 0 for narrower paddles, and a span of
    // 0.075 + 2 * stretch. At w = 3 that is 0.1125 and 0.3; at w = 0.5 the span stays at its
    // least, 0.075.
    for (const Case& c : {Case{0.5f, 0.0f, 0.075f}, Case{1.0f, 0.0125f, 0.1f}, Case{3.0f, 0.1125f, 0.3f}}) {
        const float m = paddle_stretch(c.w);
        EXPECT_NEAR(m, c.stretch, EPS) << c.w;
        const PaddlePieces edge = paddle_edge_layout(0.4f, m);
        EXPECT_FLOAT_EQ(edge.x[0], 0.4f);
        EXPECT_NEAR(edge.x[4] + edge.width[4] - edge.x[0], c.span, EPS) << c.w;
        for (int i = 1; i < 5; ++i)
            EXPECT_NEAR(edge.x[i], edge.x[i - 1] + edge.width[i - 1], EPS);
        const PaddlePieces wide = paddle_wide_layout(0.4f, m);
        // The wide layout overhangs the edge layout by 1/30 on both sides, at each stretch.
        EXPECT_NEAR(wide.x[0], 0.4f - 1.0f / 30.0f, EPS);
        EXPECT_NEAR(wide.x[4] + wide.width[4], edge.x[4] + edge.width[4] + 1.0f / 30.0f, EPS);
        EXPECT_NEAR(wide.width[1], m, EPS);
    }
}

TEST(PaddleLayout, LivesPaddleAtZoomOne)
{
    // At zoom 1 the body is 0.05 wide with its middle at 0.3, so it runs from 0.275 to 0.325. Its
    // pieces add up as 1/240 + 0.00625 + 7/240 + 0.00625 + 1/240 = 0.05.
    const PaddlePieces body = paddle_small_body_layout(0.3f, 1.0f);
    EXPECT_NEAR(body.x[0], 0.275f, EPS);
    EXPECT_NEAR(body.width[1], 0.00625f, EPS);
    EXPECT_NEAR(body.width[0], 1.0f / 240.0f, EPS);
    EXPECT_NEAR(body.x[4] + body.width[4], 0.325f, EPS);
    const PaddlePieces edge = paddle_small_edge_layout(0.3f, 1.0f);
    EXPECT_NEAR(edge.x[0], 0.275f - 1.0f / 60.0f, EPS);
    EXPECT_NEAR(edge.width[0], 1.0f / 48.0f, EPS);
    EXPECT_NEAR(edge.x[4], edge.x[0] + 1.0f / 48.0f + 7.0f / 240.0f + 2 * 0.00625f, EPS);
}

TEST(PaddleLayout, OrnamentFollowsTheSpeedAndGunsTheLevel)
{
    // A speed as small as 0.000005 either way still counts as standing, so a rounding rest in the
    // speed does not switch the sprite; 0.001 is enough to change it.
    EXPECT_EQ(paddle_ornament_sprite(0.0f), 10);
    EXPECT_EQ(paddle_ornament_sprite(0.000005f), 10);
    EXPECT_EQ(paddle_ornament_sprite(-0.000005f), 10);
    EXPECT_EQ(paddle_ornament_sprite(-0.001f), 9);
    EXPECT_EQ(paddle_ornament_sprite(0.001f), 11);
    // The patterns for levels 1 to 5 have as many ones as the level. Level 0, and numbers outside
    // the range, give all five.
    const char* expected[] = {"11111", "00100", "01010", "01110", "11011", "11111"};
    for (int level = 0; level <= 5; ++level)
        EXPECT_STREQ(paddle_gun_pattern(level), expected[level]) << level;
    EXPECT_STREQ(paddle_gun_pattern(9), "11111");
    EXPECT_STREQ(paddle_gun_pattern(-1), "11111");
}

// A box of half-sides 1, hy, 1 as a model mesh (12 triangles). The pieces
// stretch along y: the sides and caps are one unit long, the centre two.
void cube_mesh(ModelChunkWriter& w, int id, const std::string& name, float hy)
{
    std::vector<ModelVertex> v;
    std::vector<ModelFace> f;
    // Every side has its own four corners, 24 in all, because a corner shared by three sides could
    // hold only one uv pair.
    const float s[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int side = 0; side < 6; ++side) {
        // Taken before the side's vertices are added, so it is the index of the first: 0, 4, 8 and
        // so on. Both triangles share the diagonal from corner 0 to corner 2.
        const int base = static_cast<int>(v.size());
        for (int k = 0; k < 4; ++k)
            v.push_back({s[side][k][0], s[side][k][1] * hy, s[side][k][2], uv[k][0], uv[k][1]});
        f.push_back({{base, base + 1, base + 2}, side, 0});
        f.push_back({{base, base + 2, base + 3}, side, 0});
    }
    ModelNodeHeader h;
    h.name = name;
    w.mesh(0, id, h, v, f);
}

// The order matters: a test drops the entry at PADDLE_CENTRE to leave out the centre, so that name
// must stand at that index.
const char* const PART_NAMES[] = {"couvercle0", "cote_gauch", "centre", "cote_droit", "couvercle_", "glace"};
// centre must stay first, as model_write makes the first picture oblong, and gel last, as a test
// takes off the last one to lose the ice picture. The nine names match the texture ids 1000 to
// 1008.
const char* const PICTURES[] = {"centre", "co_blanc", "co_bleu",  "co_rouge", "co_vert",
                                "couv_nor", "couv_gra", "couv_inv", "gel"};

class PaddleDrawing : public PlayDrawingFixture {
protected:
    LevelFixtureFolder folder;

    void SetUp() override
    {
        PlayDrawingFixture::SetUp();
        sheet_make();
    }
    void TearDown() override
    {
        // Comes before the base teardown, because it deletes textures from the renderer. The
        // sprite mode is a global and would otherwise carry over into the next test.
        paddle_model_free();
        g_paddle_sprite_mode = 0;
        PlayDrawingFixture::TearDown();
    }

    // The paddle sheet: one 16-pixel band per sprite, each its own colour,
    // darker every 16 columns so that the slices show; the overlays
    // half-transparent.
    static void sheet_make()
    {
        make_texture(6, 256, [](int x, int y, uint8_t* p) {
            const int band = y / 16;
            const uint8_t shade = static_cast<uint8_t>(x % 16 == 0 ? 60 : 120 + x / 2);
            p[0] = (band % 3 == 0) ? shade : 40;
            p[1] = (band % 3 == 1) ? shade : static_cast<uint8_t>(band * 15);
            p[2] = (band % 3 == 2) ? shade : 90;
            p[3] = static_cast<uint8_t>(band >= 5 && band <= 8 ? 150 : 255);
        });
        for (int k = 0; k < 14; ++k)
            g_paddle_sprites[k] = {1, 1, 1, 1, 0.0f, k / 16.0f, 1.0f, (k + 1) / 16.0f, 6};
    }

    // Writes the model and its pictures where paddle_model_load looks for them. With no nodes it
    // still writes a model file, one without meshes, so a caller that wants no file must delete
    // it.
    void model_write(const std::vector<std::string>& nodes, const std::vector<std::string>& pictures)
    {
        ModelChunkWriter w;
        w.header();
        for (size_t i = 0; i < nodes.size(); ++i)
            cube_mesh(w, static_cast<int>(i), nodes[i], nodes[i] == "centre" || nodes[i] == "glace" ? 1.0f : 0.5f);
        w.end();
        const std::vector<uint8_t> bytes = model_file(w.bytes, w.bytes.size());
        folder.write("data/3d/raquette/raquette.3d", std::string(bytes.begin(), bytes.end()));
        for (size_t i = 0; i < pictures.size(); ++i) {
            // The centre picture is oblong: it is uploaded at its own size.
            const int pw = i == 0 ? 16 : 8;
            std::vector<uint8_t> rgba(static_cast<size_t>(pw) * 8 * 4);
            for (size_t p = 0; p < rgba.size(); p += 4) {
                // Each picture gets one flat colour of its own, and the figures stay within a
                // byte: for the ninth, i = 8, green is 200 - 160 = 40 and blue is 60 + 160 = 220.
                rgba[p] = static_cast<uint8_t>(40 + 50 * (i % 4));
                rgba[p + 1] = static_cast<uint8_t>(200 - 20 * i);
                rgba[p + 2] = static_cast<uint8_t>(60 + 20 * i);
                rgba[p + 3] = 255;
            }
            const std::string path = folder.path() + "/data/3d/raquette/" + pictures[i] + ".png";
            ASSERT_EQ(png_write_file(path.c_str(), pw, 8, rgba.data(), PngWriteOptions{}), 0);
        }
    }

    static std::vector<std::string> all_parts() { return {std::begin(PART_NAMES), std::end(PART_NAMES)}; }
    static std::vector<std::string> all_pictures() { return {std::begin(PICTURES), std::end(PICTURES)}; }

    // Fixes the view and the paddle so that the golden pictures can be repeated. Speed 0 chooses
    // ornament sprite 10, and gun level 3 the pattern 01110.
    static void paddle_place()
    {
        g_view_zoom = 0.3f;
        g_view_height = 0.21f;
        g_paddle.x = 0.5f;
        g_paddle.y = 0.1f;
        g_paddle.vx = 0.0f;
        g_paddle.y_offset = 0.0f;
        g_gun_level = 3;
    }
};

TEST_F(PaddleDrawing, SpritePaddleWithGunsAndIceMatchesTheGoldenPicture)
{
    paddle_place();
    g_paddle_sprite_mode = 1;
    // The order of the calls is part of the picture: with alpha blending on, later pieces cover or
    // mix with what earlier ones drew.
    const std::vector<uint8_t> rgba = frame([] {
        play_view_set(0.36f, 0.0f, false);
        g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
        paddle_draw_overlay(3, 0.5f, 1.0f);
        paddle_draw(2, 1.0f, 1.0f);
        paddle_draw_guns(1.0f, 1.0f);
        paddle_draw_shine(7, 0.35f, 1.0f);
    });
    golden_picture_check("paddle_sprites.png", rgba, PLAY_PICTURE_W, PLAY_PICTURE_H);
}

TEST_F(PaddleDrawing, ModelLoadsEveryPieceAndFreeDeletesItsTextures)
{
    model_write(all_parts(), all_pictures());
    testing::internal::CaptureStderr();
    paddle_model_load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // a whole model is not said
    ASSERT_TRUE(paddle_model_ready());
    for (int k = 0; k < PADDLE_PART_COUNT; ++k) {
        ASSERT_NE(g_paddle_part_meshes[k], nullptr);
        EXPECT_GT(g_paddle_part_containers[k].vertex_capacity, 0);
        const PaddlePartBounds& b = g_paddle_part_bounds[k];
        EXPECT_TRUE(b.min_x <= 0 && b.max_x >= 0 && b.min_y <= 0 && b.max_y >= 0 && b.min_z <= 0 && b.max_z >= 0);
        EXPECT_NEAR(b.max_x - b.min_x, 2.0f, EPS);
        EXPECT_NEAR(b.max_y - b.min_y, k == PADDLE_CENTRE ? 2.0f : 1.0f, EPS);
    }
    ASSERT_NE(g_paddle_ice_mesh, nullptr);
    // One texture id for each of the nine pictures; the same ids must be gone after the free.
    for (int id = 1000; id <= 1008; ++id)
        EXPECT_TRUE(g_renderer.texture_exists(id)) << id;
    paddle_model_free();
    EXPECT_FALSE(paddle_model_ready());
    for (int id = 1000; id <= 1008; ++id)
        EXPECT_FALSE(g_renderer.texture_exists(id)) << id;
    EXPECT_EQ(g_paddle_part_meshes[PADDLE_CENTRE], nullptr);
}

TEST_F(PaddleDrawing, PartBoundsStartFromTheOriginAfterRecentring)
{
    Object3D mesh;
    ASSERT_TRUE(mesh.allocate(2, 0));
    mesh.vertices[0].position.set(1.0f, 2.0f, 3.0f);
    mesh.vertices[1].position.set(3.0f, 2.0f, 5.0f);
    // The call moves the mesh itself: x of 1 and 3 has its middle at 2 and becomes -1 and 1, z of
    // 3 and 5 does the same, and y, equal in both vertices, becomes 0.
    const PaddlePartBounds b = paddle_part_bounds(&mesh);
    EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, -1.0f);
    EXPECT_FLOAT_EQ(b.min_x, -1.0f);
    EXPECT_FLOAT_EQ(b.max_x, 1.0f);
    EXPECT_FLOAT_EQ(b.min_y, 0.0f);
    EXPECT_FLOAT_EQ(b.max_y, 0.0f);
    EXPECT_FLOAT_EQ(b.min_z, -1.0f);
}

TEST_F(PaddleDrawing, ModelPaddleMatchesTheGoldenPicture)
{
    model_write(all_parts(), all_pictures());
    paddle_model_load();
    ASSERT_TRUE(paddle_model_ready());
    make_texture(103, 64, [](int x, int y, uint8_t* p) {
        // Squared distance from the middle. Within a radius of 32 the grey falls from 255 to 255 -
        // 1023 / 5 = 51 and so stays in a byte; outside it is 40.
        const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        p[0] = p[1] = p[2] = static_cast<uint8_t>(d < 1024 ? 255 - d / 5 : 40);
        p[3] = 255;
    });
    paddle_place();
    g_paddle_sprite_mode = 0;
    const std::vector<uint8_t> rgba = frame([] {
        play_view_set(0.36f, 0.0f, true);
        paddle_draw(1, 1.0f, 1.5f);
        paddle_draw_shine(7, 0.8f, 1.5f);
    });
    golden_picture_check("paddle_model.png", rgba, PLAY_PICTURE_W, PLAY_PICTURE_H);
}

// A missing file, node or picture leaves the model unready, and the paddle
// is then drawn from its sprites even with the model look chosen.
TEST_F(PaddleDrawing, AnyMissingPieceDrawsTheSpritePaddle)
{
    paddle_place();
    g_paddle_sprite_mode = 1;
    const auto scene = [] {
        play_view_set(0.36f, 0.0f, false);
        g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
        paddle_draw(0, 1.0f, 1.0f);
        paddle_draw_shine(8, 1.0f, 1.0f);
    };
    // The reference picture, drawn from the sprites by choice, before this test writes or loads a
    // model.
    const std::vector<uint8_t> sprites = frame(scene);
    ASSERT_FALSE(sprites.empty());

    std::vector<std::string> no_centre = all_parts();
    no_centre.erase(no_centre.begin() + PADDLE_CENTRE);
    std::vector<std::string> no_ice_picture = all_pictures();
    no_ice_picture.pop_back();
    struct Case {
        const char* what;
        std::vector<std::string> parts, pictures;
    };
    const Case cases[] = {{"no file", {}, all_pictures()},
                          {"no centre", no_centre, all_pictures()},
                          {"no ice picture", all_parts(), no_ice_picture}};
    for (const Case& c : cases) {
        // Clears what the case before left; otherwise its ice picture would complete the model in
        // the last case.
        std::filesystem::remove_all(folder.path() + "/data");
        if (!c.parts.empty() || !c.pictures.empty())
            model_write(c.parts, c.pictures);
        // model_write has left a model file without meshes here, but this case is about the file
        // being missing.
        if (c.parts.empty())
            std::filesystem::remove(folder.path() + "/data/3d/raquette/raquette.3d");
        paddle_model_load();
        EXPECT_FALSE(paddle_model_ready()) << c.what;
        // Asks for the model look, so that only the failed load can bring the sprites back.
        g_paddle_sprite_mode = 0;
        const std::vector<uint8_t> drawn = frame(scene);
        ASSERT_EQ(drawn.size(), sprites.size());
        EXPECT_EQ(pictures_differing_pixels(drawn, sprites.data()), 0) << c.what;
    }
}

}  // namespace
