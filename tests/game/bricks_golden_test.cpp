// Sparkles and 3D bricks of a small level under the play perspective (tilt
// 30), compared with a picture rendered once and checked by eye: it shows
// winding, texture-coordinate and blend mistakes that the draw list cannot.
// GAME_UPDATE_GOLDEN=1 writes the picture anew.
#include "engine/render_state_names.h"
#include "engine/view_2d.h"
#include "game/brick_grid.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/bricks_draw.h"
#include "game/field_drawing_constants.h"
#include "game/game_rand.h"
#include "game/grid_overlay.h"
#include "game/sparkles.h"
#include "media/png_read.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/game_test_support.h"
#include "tests/game/golden_picture.h"
#include "tests/game/level_fixture_folder.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int W = 640;
constexpr int H = 480;

class BricksGolden : public GameDeviceFixture {
protected:
    void TearDown() override
    {
        brick_instances_free();
        brick_meshes_free();
        grid_overlay_free();
        g_sparkle_mesh.release();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }
};

TEST_F(BricksGolden, SparklesAndBricksMatchTheGoldenPicture)
{
    LevelFixtureFolder folder;
    game_state_reset_all();
    folder.write_description(BRICK_TYPES_PATH, {"DEFSPRITE", "{", "BOX:0", "{", "DEF=(1,1),(17,17)", "}", "BOX:1",
                                                "{", "DEF=(1,1),(33,17)", "}", "BOX:2", "{", "DEF=(1,1),(33,33)",
                                                "}", "}"});
    brick_types_load_default();
    // Brick atlas: a red and yellow checker over the first 32 x 32 pixels.
    make_texture(300, 256, [](int x, int y, uint8_t* p) {
        const bool odd = ((x / 4) + (y / 4)) % 2;
        p[0] = 220;
        p[1] = odd ? 200 : 40;
        p[2] = static_cast<uint8_t>(x < 16 ? 40 : 160);
        p[3] = 255;
    });
    // The shine: a soft white band.
    make_texture(REFLECTION_TEXTURE, 64, [](int x, int, uint8_t* p) {
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(x < 32 ? x * 8 : (63 - x) * 8);
    });
    grid_overlay_allocate();

    put_brick(0, 4, 96, 1);
    put_brick(0, 8, 96, 3);
    put_brick(1, 12, 96, 2);
    put_brick(2, 18, 95, 1);
    put_brick(0, 0, 98, 6000);  // unbreakable: shines at clock 0.5
    const uint32_t breaking = put_brick(0, 24, 97, 1);
    const uint32_t turning = put_brick(1, 30, 96, 1);
    brick_instances_build();
    grid_stamp_brick(g_level.cells, 24, 97, brick_id_make(0, breaking), -8);
    g_brick_instances[turning]->state = BRICK_TURNING;
    g_brick_instances[turning]->angle = 40.0f;
    g_break_damage = 16;
    g_camera_y = 3.0f;
    g_view_height = 1.0f;

    g_renderer.near_clip = 0.1f;
    g_renderer.far_clip = 5.0f;
    g_view2d.renderer = &g_renderer;
    g_view2d.perspective = 1;
    g_view2d.tilt = 30.0f;
    g_view2d.set_virtual_size(1.0f, 0.75f);

    game_rand_seed(7);
    sparkles_init();
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    // The sparkles under a projection centred on the view axis, with culling
    // off; the bricks under the tilted view of the field from row 90 (the
    // tilt pivots about the centre of the origin held before, hence the
    // origin set twice), after textured drawing as in the field.
    g_view2d.set_origin(-0.5f, -0.375f);
    g_renderer.set_state(StateCategory::Cull, CullCode::None);
    sparkles_draw(1.0f);
    g_view2d.set_origin(0.0f, 3.0f);
    g_view2d.set_origin(0.0f, 3.0f);
    g_renderer.set_view_matrix(Mat4());
    g_renderer.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
    bricks_draw_3d(0.5f);
    g_renderer.flush_2d();
    const std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    ASSERT_FALSE(rgba.empty());

    golden_picture_check("bricks_and_sparkles.png", rgba, W, H);
}

} // namespace
