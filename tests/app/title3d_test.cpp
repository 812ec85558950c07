// The main menu's 3D title: its sway, its merged mesh, its world matrix, what
// it draws and what it leaves after it is freed.
#include "tests/app/presentation_fixture.h"

#include <cmath>
#include <cstdio>

#include "app/title3d.h"
#include "app/game_main.h"
#include "engine/core/frame_timer.h"
#include "game/front_end_values.h"
#include "engine/view_2d.h"
#include "media/text/text_generator.h"

namespace {

TEST(Title3d, SwayPhase)
{
    const struct {
        float factor;
        float advance;
    } cases[] = {{1.0f, 0.01f}, {3.0f, 0.03f}, {6.0f, 0.03f}, {100.0f, 0.03f}};
    for (const auto& c : cases)
        EXPECT_NEAR(title3d_next_phase(1.0f, c.factor), 1.0f + c.advance, 1e-6f) << c.factor;
    // Just above a full turn wraps to just above 0.
    const float wrapped = title3d_next_phase(6.28f, 1.0f);
    EXPECT_GT(wrapped, 0.0f);
    EXPECT_NEAR(wrapped, 6.29f - 6.2831855f, 1e-5f);
}

TEST(Title3d, WorldMatrix)
{
    // Hand values: x is mirrored by the scale and back by the half turn; y
    // becomes -z through the quarter turn about x and the half turn about y.
    Vec3 out;
    const Mat4 rest = title3d_world(0.0f);
    transform_point(out, {1.0f, 0.0f, 0.0f}, rest);
    EXPECT_NEAR(out.x, 0.65f, 1e-5f);
    EXPECT_NEAR(out.y, -0.25f, 1e-5f);
    EXPECT_NEAR(out.z, 2.5f, 1e-5f);
    transform_point(out, {0.0f, 1.0f, 0.0f}, rest);
    EXPECT_NEAR(out.x, 0.52f, 1e-5f);
    EXPECT_NEAR(out.y, -0.25f, 1e-5f);
    EXPECT_NEAR(out.z, 2.37f, 1e-5f);
    // At a quarter phase the sway is 5 degrees about z (15 sin pi about y is 0).
    const float five = 5.0f * 3.14159265f / 180.0f;
    transform_point(out, {1.0f, 0.0f, 0.0f}, title3d_world(3.14159265f / 2.0f));
    EXPECT_NEAR(out.x, 0.52f + 0.13f * std::cos(five), 1e-5f);
    EXPECT_NEAR(out.y, -0.25f - 0.13f * std::sin(five), 1e-5f);
    EXPECT_NEAR(out.z, 2.5f, 1e-5f);
}

class Title3dDevice : public PresentationFixture {
protected:
    void SetUp() override
    {
        PresentationFixture::SetUp();
        if (!install_text_font())
            GTEST_SKIP() << "DejaVu Sans Bold is not installed";
        const uint8_t green[3] = {0, 255, 0};
        write_colour_picture(fixture_path("data/gfx/logo/titlemap.png"), 255, 0, 0, 64, green);
        write_colour_picture(fixture_path("data/gfx/fontes/chrome.png"), 0, 0, 255);
        write_colour_picture(fixture_path("data/gfx/fontes/logo.png"), 128, 128, 128);
        std::snprintf(g_game_name, sizeof g_game_name, "%s", "3D Orvinax");
        std::snprintf(g_sub_title, sizeof g_sub_title, "%s", "Tessaline");
        g_title_phase = 0.0f;
        make_device();
    }

    void TearDown() override
    {
        title3d_free();
        PresentationFixture::TearDown();
    }

    // One string as the title's generator builds it, its mesh taken.
    static Object3D* reference_mesh(const char* text)
    {
        TextGenerator generator;
        generator.init();
        generator.set_renderer(&g_renderer);
        for (int layer = 1; layer <= 4; ++layer)
            generator.configure(layer, 2, TITLE_CHROME_TEXTURE);
        generator.configure(0, 0, TITLE_NAME_TEXTURE);
        generator.set_param(9, 1);
        generator.set_param(7, 80);
        generator.set_param(6, 100);
        generator.set_param(10, 800);
        generator.load_font("data/gfx/fontes/qev.fnt");
        generator.build_string(text);
        Object3D* mesh = generator.string_mesh;
        generator.string_mesh = nullptr;
        return mesh;
    }
};

TEST_F(Title3dDevice, MergedMeshHalvesOnlyTheNamesLetterFaces)
{
    Object3D* name = reference_mesh(g_game_name);
    Object3D* subtitle = reference_mesh(g_sub_title);
    Object3D* merged = title3d_mesh_build();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(subtitle, nullptr);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->vertex_count, name->vertex_count + subtitle->vertex_count);
    ASSERT_EQ(merged->face_count, name->face_count + subtitle->face_count);
    std::vector<bool> letter(name->vertex_count, false);
    for (int f = 0; f < name->face_count; ++f)
        if (name->faces[f].material == 0)
            for (int v : name->faces[f].vertex)
                letter[v] = true;
    int halved = 0;
    for (int v = 0; v < name->vertex_count; ++v) {
        const float expected = letter[v] ? name->vertices[v].uv0.v * 0.5f : name->vertices[v].uv0.v;
        halved += letter[v];
        ASSERT_FLOAT_EQ(merged->vertices[v].uv0.v, expected) << v;
        ASSERT_NEAR(merged->vertices[v].position.x, name->vertices[v].position.x, 1e-6f);
    }
    EXPECT_GT(halved, 0);
    for (int v = 0; v < subtitle->vertex_count; ++v) {
        const ObjectVertex& got = merged->vertices[name->vertex_count + v];
        const ObjectVertex& want = subtitle->vertices[v];
        ASSERT_FLOAT_EQ(got.uv0.v, want.uv0.v) << v;
        ASSERT_NEAR(got.position.x, 0.5f * want.position.x + 2.3f, 1e-5f);
        ASSERT_NEAR(got.position.y, 0.5f * want.position.y, 1e-5f);
        ASSERT_NEAR(got.position.z, 0.5f * want.position.z + 0.8f, 1e-5f);
    }
    for (Object3D* mesh : {name, subtitle, merged}) {
        mesh->destroy();
        delete mesh;
    }
}

TEST_F(Title3dDevice, DrawsRedLetterFacesAndFreesItsContainers)
{
    const int before = container_count();
    title3d_build();
    ASSERT_NE(g_title_containers[0], nullptr);
    ASSERT_NE(g_title_containers[1], nullptr);
    EXPECT_EQ(container_count(), before + 2);
    for (int id : {TITLE_CHROME_TEXTURE, TITLE_SUBTITLE_TEXTURE, TITLE_NAME_TEXTURE})
        EXPECT_TRUE(g_renderer.texture_exists(id)) << id;

    // Drawn with the projection the backdrop's 2D view leaves, flat and
    // tilted, after a screen that left the other culling: the title sets its own.
    for (const int tilted : {0, 1}) {
        ASSERT_TRUE(g_renderer.begin_frame());
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        g_renderer.clear();
        g_view2d.renderer = &g_renderer;
        g_view2d.perspective = tilted;
        g_view2d.set_virtual_size(1.0f, 1.0f);
        g_view2d.set_origin(0.0f, 0.0f);
        g_renderer.set_state(StateCategory::Cull, CullCode::Clockwise);
        timer_reset();
        win_timer_advance(PRESENTATION_FRAME_NS);
        title3d_draw();
        g_renderer.end_frame();
        int red = 0;
        int greener = 0;
        int blue = 0;
        for (uint32_t p : screen()) {
            const int r = (p >> 16) & 0xFF;
            const int g = (p >> 8) & 0xFF;
            const int b = p & 0xFF;
            red += r > 150 && g < 60 && b < 60;
            blue += b > 100 && r < 60;
            greener += g > r + 8;
        }
        EXPECT_GT(red, 2000) << "tilted " << tilted;
        EXPECT_GT(blue, 200) << "tilted " << tilted;
        EXPECT_EQ(greener, 0) << "tilted " << tilted;
    }
    g_view2d.perspective = 0;
    EXPECT_GT(g_title_phase, 0.0f);

    title3d_free();
    EXPECT_EQ(container_count(), before);
    EXPECT_EQ(g_title_containers[0], nullptr);
}

TEST_F(Title3dDevice, MissingPicturesAndEmptyStrings)
{
    std::filesystem::remove_all(fixture_path("data/gfx/logo"));
    g_game_name[0] = 0;
    g_sub_title[0] = 0;
    const int before = container_count();
    title3d_build();
    EXPECT_FALSE(g_renderer.texture_exists(TITLE_NAME_TEXTURE));
    title3d_draw();
    title3d_free();
    EXPECT_EQ(container_count(), before);
}

} // namespace
