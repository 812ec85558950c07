// The HUD: icon slots, bars, fades, the level code's glide, and a golden
// picture of a full HUD drawn with a test font.
#include "engine/mesh/object3d.h"
#include "game/boss.h"
#include "game/front_end_values.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/play_hud.h"
#include "game/sprite_sheets.h"
#include "media/text/bitmap_font.h"
#include "tests/game/game_test_support.h"
#include "tests/game/play_drawing_fixture.h"
#include "tools/writers/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// These cases check computed positions, sizes and colours only, so they need no renderer.
class HudValues : public GameTest {};

TEST_F(HudValues, IconsStackInTableOrderWithoutGaps)
{
    int icons[HUD_ICON_COUNT];
    // The active icons are packed from the front of the array and their count is returned, so
    // entries past the count hold nothing useful. The array must have room for HUD_ICON_COUNT
    // entries.
    EXPECT_EQ(hud_icons_active(icons), 0);
    g_helper_active = 1;
    g_wall_timer = 10;
    ASSERT_EQ(hud_icons_active(icons), 2);
    EXPECT_EQ(icons[0], 402);
    EXPECT_EQ(icons[1], 413);

    // Every remaining icon is switched on from here. The ball traits are spread over three balls,
    // so an icon must light when just one live ball has its trait.
    g_gun_level = 1;
    g_paddle_vertical = 1;
    g_hold = 1;
    g_firewall_timer = 5;
    g_paddle.target_width = 1.5f;
    g_ball_count = 3;
    g_balls[0] = Ball{};
    g_balls[0].kind = 2;
    g_balls[0].steer = 1;
    g_balls[1] = Ball{};
    g_balls[1].kind = 3;
    g_balls[1].bomb_timer = 1;
    g_balls[2] = Ball{};
    g_balls[2].splits = -2;
    g_balls[2].size = 2;
    g_balls[3].kind = 2;  // past the ball count: not looked at
    // The order is that of the table, not of the ids: 403 comes first and 406 last.
    const int all[HUD_ICON_COUNT] = {403, 408, 409, 401, 405, 402, 413, 414, 410, 412, 416, 407, 404, 406};
    ASSERT_EQ(hud_icons_active(icons), HUD_ICON_COUNT);
    for (int i = 0; i < HUD_ICON_COUNT; ++i)
        EXPECT_EQ(icons[i], all[i]) << i;
}

TEST_F(HudValues, IconColumnScalesWithTheTargetWidth)
{
    // The icon size is a 32nd of the width and the step is 1.3 sizes, so 1024 gives 32 and 41.6.
    // The column stands one step in from the right edge.
    const HudIconColumn wide = hud_icon_column(1024);
    EXPECT_EQ(wide.size, 32);
    EXPECT_FLOAT_EQ(wide.step, 41.6f);
    EXPECT_FLOAT_EQ(wide.x, 1024 - 41.6f);
    EXPECT_EQ(hud_icon_column(640).size, 20);
    EXPECT_EQ(hud_icon_column(800).size, 25);
}

TEST_F(HudValues, BarsFollowEnergyChargeAndBossEnergy)
{
    // Left edge, width, top and height of the view, in field units. The energy bar starts a third
    // of the width in (0.31) and the charge bar two thirds in (0.62); each is a quarter of the
    // width when full.
    const HudAnchors a = {0.1f, 0.93f, 2.0f, 0.75f};
    g_energy = 100.0f;
    HudBar bar = hud_energy_bar(a);
    EXPECT_FLOAT_EQ(bar.w, 0.93f / 4.0f);
    EXPECT_FLOAT_EQ(bar.sprite.u_right, 1.0f);
    EXPECT_FLOAT_EQ(bar.sprite.v_bottom, 0.3f);
    EXPECT_EQ(bar.sprite.texture_id, 101);
    EXPECT_FLOAT_EQ(bar.x, 0.1f + 0.31f);
    EXPECT_FLOAT_EQ(bar.y, 2.0f + 0.97f * 0.75f);
    // Half the energy halves both the width and the right texture edge, so the picture is cut off
    // rather than squeezed.
    g_energy = 50.0f;
    bar = hud_energy_bar(a);
    EXPECT_FLOAT_EQ(bar.w, 0.93f / 8.0f);
    EXPECT_FLOAT_EQ(bar.sprite.u_right, 0.5f);
    g_gigablitz_charge = 100.0f;
    bar = hud_gigablitz_bar(a);
    EXPECT_FLOAT_EQ(bar.x, 0.1f + 0.62f);
    EXPECT_FLOAT_EQ(bar.w, 0.93f / 4.0f);

    // 20 of 40 is half, and a full boss bar is two thirds of the view wide, which gives 2/3 x 0.93
    // x 0.5.
    g_boss_energy_start = 40;
    g_boss.NRJ = 20;
    bar = hud_boss_bar(a);
    EXPECT_FLOAT_EQ(bar.sprite.u_right, 0.5f);
    EXPECT_FLOAT_EQ(bar.w, 2.0f / 3.0f * 0.93f * 0.5f);
    // A script that raises the energy past its start fills the bar, no more.
    g_boss.NRJ = 80;
    EXPECT_FLOAT_EQ(hud_boss_bar(a).sprite.u_right, 1.0f);
    // Energy below zero gives an empty bar, and a start of zero gives a full one instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(hud_boss_bar_fraction(-5, 40), 0.0f);
    EXPECT_FLOAT_EQ(hud_boss_bar_fraction(3, 0), 1.0f);
    g_boss = Boss{};
    g_boss_energy_start = 1;
}

TEST_F(HudValues, FadesDarkenOrWhitenByTheirTimers)
{
    struct Case {
        HudFade fade;
        float grey, alpha;
    };
    // With the second argument 1, white grows opaque from 200 down to 100, then darkens to black
    // towards 0. With 0, black grows from 100 down, so 30 gives 0.7. At 0 the fade is off
    // altogether, not solid black.
    const Case cases[] = {
        {hud_level_fade(50), 0.0f, 0.5f},         {hud_run_out_fade(150, 1), 1.0f, 0.5f},
        {hud_run_out_fade(200, 1), 1.0f, 0.0f},   {hud_run_out_fade(100, 1), 1.0f, 1.0f},
        {hud_run_out_fade(50, 1), 0.5f, 1.0f},    {hud_run_out_fade(30, 0), 0.0f, 0.7f},
        {hud_run_out_fade(100, 0), 0.0f, 0.0f},   {hud_run_out_fade(0, 1), 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.fade.grey, c.grey);
        EXPECT_FLOAT_EQ(c.fade.alpha, c.alpha);
    }
}

TEST_F(HudValues, LevelCodeGlidesToTheTopRightAtHalfScale)
{
    g_code_slide_x = 512.0f;
    g_code_slide_y = 434.0f;
    g_code_slide_scale = 1.0f;
    // Each call keeps 0.975 of the value and adds 0.025 of the target, which is the width less 150
    // for x, zero for y and 0.5 for the scale.
    hud_code_glide(1024);
    EXPECT_FLOAT_EQ(g_code_slide_x, 0.975f * 512.0f + 0.025f * 874.0f);
    EXPECT_FLOAT_EQ(g_code_slide_y, 0.975f * 434.0f);
    // After 1000 calls the share of the start is 0.975 to the power 1000, practically nothing. The
    // tolerances leave room for float rounding near the target.
    for (int i = 0; i < 1000; ++i)
        hud_code_glide(1024);
    EXPECT_NEAR(g_code_slide_x, 874.0f, 0.01f);
    EXPECT_NEAR(g_code_slide_y, 0.0f, 0.01f);
    EXPECT_NEAR(g_code_slide_scale, 0.5f, 1e-4f);
    // 150 x 640 / 1024 is 93 as an integer.
    for (int i = 0; i < 1000; ++i)
        hud_code_glide(640);
    // The target follows the width without a restart: 640 - 93 is 547, and the scale is 0.5 x 640
    // / 1024.
    EXPECT_NEAR(g_code_slide_x, 547.0f, 0.01f);
    EXPECT_NEAR(g_code_slide_scale, 0.3125f, 1e-4f);
}

// A font picture: 12 pixels high, one striped block per character.
std::string font_picture(const std::string& folder, const char* characters)
{
    const int n = static_cast<int>(std::strlen(characters));
    std::vector<int> widths;
    // One clear column comes before the first character and one after each, so that the font
    // builder can tell them apart. Three characters of 5, 6 and 7 pixels need 1 + 6 + 7 + 8 = 22.
    int width = 1;
    for (int i = 0; i < n; ++i) {
        widths.push_back(5 + i % 3);
        width += widths.back() + 1;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * 12 * 4, 0);
    int x0 = 1;
    for (int i = 0; i < n; ++i) {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < widths[i]; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x0 + x) * 4];
                p[0] = p[1] = p[2] = 255;
                // The character's index shifts the stripes, so neighbouring characters differ and
                // a wrong letter shows in the picture.
                p[3] = (x * 7 + y * 3 + i) % 5 == 0 ? 60 : 255;
            }
        x0 += widths[i] + 1;
    }
    const std::string path = folder + "/font.png";
    // A failed write is reported but does not stop the test, and the path is returned either way.
    EXPECT_EQ(png_write_file(path.c_str(), width, 12, rgba.data(), PngWriteOptions{}), 0);
    return path;
}

class HudDrawing : public PlayDrawingFixture {
protected:
    ScratchFolder folder;
    BitmapFont* fonts[3] = {&g_font_game, &g_font_menu0, &g_font_big};

    void SetUp() override
    {
        PlayDrawingFixture::SetUp();
        const std::string picture = font_picture(folder.path(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!");
        for (int i = 0; i < 3; ++i) {
            // The renderer has to be set before build() can make the font's textures on it.
            fonts[i]->set_renderer(&g_renderer);
            fonts[i]->build(picture.c_str(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!", 900 + 20 * i);
        }
        // The texts are heap copies because TearDown hands them to free(); a literal here would
        // break that.
        for (int i : {39, 40, 42, 43})
            g_texts[i] = strdup(i == 39 ? "BOSS" : i == 40 ? "SCORE" : i == 42 ? "BLITZ" : "ENERGY");
    }
    void TearDown() override
    {
        for (BitmapFont* font : fonts)
            font->release_textures();
        // Cleared after freeing so that no later test reads or frees the old pointers.
        for (int i : {39, 40, 42, 43}) {
            std::free(g_texts[i]);
            g_texts[i] = nullptr;
        }
        // Only textures_make() creates the object, and deleting a null pointer does nothing, so a
        // test that skips the textures can still end here.
        delete g_gem_object;
        g_gem_object = nullptr;
        g_gem_mesh.release();
        g_level_banner[0] = 0;
        g_level = LevelBlock{};
        g_boss = Boss{};
        g_boss_energy_start = 1;
        PlayDrawingFixture::TearDown();
    }

    static void textures_make()
    {
        make_texture(6, 256, [](int x, int y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(y < 16 ? 230 : 90);
            p[1] = static_cast<uint8_t>(120 + x / 4);
            p[2] = static_cast<uint8_t>(y < 16 ? 60 : 220);
            p[3] = static_cast<uint8_t>(x % 32 == 0 ? 0 : 255);
        });
        // The first sprite covers rows 0 to 15 of the 256, the band coloured differently above.
        // The other covers rows 128 to 143, so mixing them up changes the colour.
        g_paddle_sprites[0] = {1, 1, 1, 1, 0.0f, 0.0f, 1.0f, 1.0f / 16.0f, 6};
        g_paddle_sprites[8] = {1, 1, 1, 1, 0.0f, 0.5f, 1.0f, 9.0f / 16.0f, 6};
        make_texture(101, 64, [](int x, int y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(255 - x * 3);
            p[1] = static_cast<uint8_t>(x * 4);
            p[2] = static_cast<uint8_t>(y * 4);
            p[3] = 255;
        });
        // The remainders by 6, 8 and 10 repeat together only every 120 ids, so all sixteen icons
        // get different inner colours.
        for (int id = 401; id <= 416; ++id)
            make_texture(id, 16, [id](int x, int y, uint8_t* p) {
                const bool border = x == 0 || y == 0 || x == 15 || y == 15;
                p[0] = static_cast<uint8_t>(border ? 255 : 40 * (id % 6));
                p[1] = static_cast<uint8_t>(border ? 255 : 30 * (id % 8));
                p[2] = static_cast<uint8_t>(border ? 255 : 25 * (id % 10));
                p[3] = 255;
            });
        make_texture(103, 32, [](int x, int y, uint8_t* p) {
            p[0] = p[1] = p[2] = static_cast<uint8_t>(((x - 16) * (x - 16) + (y - 16) * (y - 16)) < 100 ? 230 : 60);
            p[3] = 255;
        });
        for (int i = 0; i < GEM_COUNT; ++i)
            make_texture(65 + i, 16, [i](int, int, uint8_t* p) {
                p[0] = static_cast<uint8_t>(50 * i);
                p[1] = static_cast<uint8_t>(200 - 40 * i);
                p[2] = 120;
                p[3] = 255;
            });
        g_gem_object = new Object3D;
        g_gem_object->make_sphere(0.02f, 6, 0);
        // Normals must be ready before the mesh is filled, because sphere mapping takes its
        // texture coordinates from them.
        g_gem_object->compute_smooth_normals(-1);
        g_gem_mesh.set_renderer(&g_renderer);
        g_gem_mesh.fill_sphere_mapped(*g_gem_object);
    }

    // Bars are left partly full, the boss at 30 of 40, energy at 80 and charge at 40, so that a
    // wrong length shows. Both banner timers are running, which the glide test relies on too.
    static void hud_state()
    {
        g_camera_y = 1.0f;
        g_view_zoom = 1.0f;
        g_view_height = 0.75f;
        g_level.boss = 1;
        g_boss.NRJ = 30;
        g_boss_energy_start = 40;
        g_lives = 3;
        g_energy = 80.0f;
        g_gigablitz_charge = 40.0f;
        g_score = 123450;
        g_gems[0] = g_gems[2] = g_gems[3] = 1;
        g_gem_spin[0] = 30.0f;
        g_gem_spin[1] = 45.0f;
        g_gun_level = 2;
        g_hold = 1;
        g_helper_active = 1;
        g_ball_count = 2;
        g_balls[0] = Ball{};
        g_balls[0].kind = 2;
        g_balls[1] = Ball{};
        g_balls[1].kind = 1;
        g_level_fade = 20;
        std::snprintf(g_level_banner, sizeof g_level_banner, "LEVEL 7!");
        g_level_number = 7;
        g_lives = 3;
        g_level_banner_timers[0] = 60;
        g_level_banner_timers[1] = 160;
    }
};

TEST_F(HudDrawing, FullHudMatchesTheGoldenPicture)
{
    textures_make();
    hud_state();
    const std::vector<uint8_t> rgba = frame([] {
        backdrop_draw();
        play_view_set(0.0f, g_camera_y - 0.1f, true);
        play_hud_draw();
    });
    // The view was set up for the field before the HUD was drawn; the HUD must leave perspective
    // switched off.
    EXPECT_EQ(g_view2d.perspective, 0);
    golden_picture_check("hud.png", rgba, PLAY_PICTURE_W, PLAY_PICTURE_H);
}

TEST_F(HudDrawing, LevelCodeRestartsItsGlideWhileTheBannerRuns)
{
    hud_state();
    // Deliberately far from the start of the glide, so the values below can only come from a
    // restart: the middle of a 640 x 480 screen, 50 pixels down, at scale 640 / 1024.
    g_code_slide_x = 10.0f;
    g_code_slide_y = 10.0f;
    g_code_slide_scale = 0.2f;
    frame([] {
        play_view_set(0.0f, g_camera_y - 0.1f, false);
        play_hud_draw();
    });
    EXPECT_FLOAT_EQ(g_code_slide_x, 320.0f);
    EXPECT_FLOAT_EQ(g_code_slide_y, 240.0f + 50.0f);
    EXPECT_FLOAT_EQ(g_code_slide_scale, 0.625f);
    // Banner over: the code glides on every frame, shown or not.
    g_level_banner_timers[0] = 0;
    g_level_banner_timers[1] = 120;
    frame([] { play_hud_draw(); });
    // Exactly one step from the restart point: 312 + 13.675 is 325.675.
    EXPECT_FLOAT_EQ(g_code_slide_x, 0.975f * 320.0f + 0.025f * 547.0f);
    EXPECT_FLOAT_EQ(g_code_slide_scale, 0.975f * 0.625f + 0.025f * 0.3125f);
}

}  // namespace
