// The set's models as play draws them, each alone on a cleared offscreen
// frame at 640 x 480: every enemy type, boss, capsule and paddle piece
// covers more than a floor of pixels. The HUD drawn after each boss, alive
// and brought down, in each look, is the HUD drawn without it. The main menu
// shows its seven lines in the set's menu font.
#include "app/menu_items.h"
#include "engine/core/input_state.h"
#include "engine/core/math3d.h"
#include "engine/render_state_names.h"
#include "game/background_set.h"
#include "game/boss.h"
#include "game/boss_draw.h"
#include "game/boss_play.h"
#include "game/bricks.h"
#include "game/capsules.h"
#include "game/effect_meshes.h"
#include "game/enemies.h"
#include "game/enemy_types_load.h"
#include "game/front_end_values.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/paddle_draw.h"
#include "game/paddle_model.h"
#include "game/play_draw_objects.h"
#include "game/play_hud.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "tests/game/play_drawing_fixture.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/set_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int PIXEL_FLOOR = 60;
constexpr int PHONG_TEXTURE = 103;

// Pixels that are not the cleared black.
int lit_pixels(const std::vector<uint8_t>& rgba, int first_row = 0, int rows = PLAY_PICTURE_H)
{
    int lit = 0;
    for (int y = first_row; y < first_row + rows && y < PLAY_PICTURE_H; ++y)
        for (int x = 0; x < PLAY_PICTURE_W; ++x) {
            const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * PLAY_PICTURE_W + x)];
            lit += p[0] + p[1] + p[2] > 24;
        }
    return lit;
}

class ModelsSeen : public PlayDrawingFixture {
protected:
    void SetUp() override
    {
        PlayDrawingFixture::SetUp();
        read_set_descriptions();
        enemy_types_load();
        paddle_model_load();
        effect_meshes_build();
        // The capsule meshes and pictures, and the shading picture, come
        // with a level.
        ASSERT_TRUE(level_assets_load("niveau1.niv", "data/niveaux/"));
        g_view_zoom = 1.0f;
        g_view_height = 0.75f;
    }
    void TearDown() override
    {
        level_assets_free();
        paddle_model_free();
        enemy_types_free();
        brick_meshes_free();
        g_shadow_disc.release();
        g_glow_disc.release();
        g_ring_mesh.release();
        main_description_reset();
        background_set_clear();
        PlayDrawingFixture::TearDown();
    }

    // One frame of the field's tilted view with `draw` alone on it.
    template <typename Draw>
    static int field_pixels(Draw draw)
    {
        return lit_pixels(frame([&] {
            play_view_set(0.0f, 0.0f, true);
            draw();
        }));
    }

    GeneratedSetFolder folder;
};

// Each in the counter-clockwise culling play draws them with.
TEST_F(ModelsSeen, EveryEnemyType)
{
    ASSERT_GT(g_enemy_type_count, 0);
    for (int t = 0; t < g_enemy_type_count; ++t) {
        g_enemy_count = 0;
        enemy_spawn_at(0.5f, 0.35f, t);
        ASSERT_EQ(g_enemy_count, 1);
        const int lit = field_pixels([] {
            g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
            enemy_draw_all();
        });
        EXPECT_GT(lit, PIXEL_FLOOR) << "enemy type " << t;
    }
    g_enemy_count = 0;
}

TEST_F(ModelsSeen, EveryBoss)
{
    for (int b = 1; b <= 3; ++b) {
        const std::string path = std::string(g_boss_file_prefix) + std::to_string(b) + ".txt";
        ASSERT_TRUE(boss_load(path.c_str())) << path;
        ASSERT_GT(g_boss.NRJ, 0) << path;
        g_boss.x = 0.5f;
        g_boss.y = 0.35f;
        EXPECT_GT(field_pixels(boss_draw), PIXEL_FLOOR) << path;
        boss_free();
    }
}

// The HUD's parts, as rows of the frame: the boss's bar and label at the
// top; the lives, the labels, the score and the bars at the bottom. The boss
// is drawn in the rows between.
constexpr float HUD_TOP_ROWS = 0.06f, HUD_BOTTOM_FROM = 0.8f;
constexpr int HUD_SLACK = 2;      // largest channel difference of a HUD pixel drawn alike
constexpr int HUD_PIXELS = 2000;  // lit pixels of the bottom rows, at least

// The HUD's pixels of one frame unlike those of another.
int hud_pixels_unlike(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int unlike = 0;
    for (int y = 0; y < PLAY_PICTURE_H; ++y) {
        if (y >= int(HUD_TOP_ROWS * PLAY_PICTURE_H) && y < int(HUD_BOTTOM_FROM * PLAY_PICTURE_H)) continue;
        for (int x = 0; x < PLAY_PICTURE_W; ++x) {
            const size_t at = 4 * (size_t(y) * PLAY_PICTURE_W + size_t(x));
            for (size_t k = 0; k < 3; ++k) {
                if (std::abs(a[at + k] - b[at + k]) > HUD_SLACK) {
                    ++unlike;
                    break;
                }
            }
        }
    }
    return unlike;
}

// The boss draws its models with the second texture stage adding; the HUD,
// drawn after it in each frame, must not be: with the boss alive, and after
// the hit that brings it down, the HUD shows as it does on a frame without
// the boss. Each boss of the set in the 3D look and in the flat look.
TEST_F(ModelsSeen, EveryBossLeavesTheHudAsItWas)
{
    // The labels' font and the score's, as start-up builds them.
    texts_load("data/Textes0.txt");
    for (BitmapFont* font : {&g_font_game, &g_font_menu0}) font->set_renderer(&g_renderer);
    g_font_game.build("data/gfx/fontes/fonte_jeu.png", FONT_LIST_GAME, 214);
    g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
    g_camera_y = 0.1f;
    g_lives = 3;
    g_score = 12345;
    g_energy = 80.0f;
    g_gigablitz_charge = 60.0f;
    for (int b = 1; b <= 3; ++b) {
        const std::string path = std::string(g_boss_file_prefix) + std::to_string(b) + ".txt";
        ASSERT_TRUE(boss_load(path.c_str())) << path;
        g_level.boss = b;
        g_boss_energy_start = g_boss.NRJ;
        g_boss.NRJ = 1;
        g_boss.x = 0.5f;
        g_boss.y = 0.35f;
        for (int look : {0, 1}) {
            SCOPED_TRACE(path + (look == 0 ? " in the 3D look" : " in the flat look"));
            g_setting_3d_off = look;
            // A frame from a clean second stage: the boss (or not), then the HUD.
            const auto hud_frame = [&](bool with_boss) {
                return frame([&] {
                    g_renderer.set_state(StateCategory::Stage1Op, StageCode::Off);
                    play_view_set(0.0f, g_camera_y - 0.1f, look == 0);
                    if (with_boss) boss_draw();
                    play_hud_draw();
                });
            };
            g_boss.NRJ = 1;
            const std::vector<uint8_t> without_boss = hud_frame(false);
            ASSERT_GT(lit_pixels(without_boss, int(HUD_BOTTOM_FROM * PLAY_PICTURE_H)), HUD_PIXELS) << "no HUD drawn";
            EXPECT_EQ(hud_pixels_unlike(hud_frame(true), without_boss), 0) << "alive";
            boss_hit_test(g_boss.x, g_boss.y, 1);
            ASSERT_EQ(g_boss.NRJ, 0) << "the hit did not bring the boss down";
            EXPECT_EQ(hud_pixels_unlike(hud_frame(true), hud_frame(false)), 0) << "brought down";
        }
        boss_free();
    }
    g_level.boss = 0;
    g_font_game.release_textures();
    g_font_menu0.release_textures();
    texts_free();
}

TEST_F(ModelsSeen, EveryBonusMalusAndGemCapsule)
{
    std::vector<int> codes;
    for (int code = 0; code <= 17; ++code) codes.push_back(code);
    for (int code = -2; code >= -14; --code) codes.push_back(code);
    for (int gem = 0; gem < 5; ++gem) codes.push_back(CAPSULE_GEM_FIRST + gem);
    for (int code : codes) {
        g_capsule_count = 0;
        ASSERT_TRUE(capsule_add(code, 0.5f, 0.35f, CAPSULE_FALL_SPEED));
        EXPECT_GT(field_pixels(play_draw_capsules), PIXEL_FLOOR) << "capsule " << code;
    }
    g_capsule_count = 0;
}

// Each piece of the paddle model alone, stood up in the field as play
// stands it, with its own picture.
TEST_F(ModelsSeen, EveryPaddlePiece)
{
    ASSERT_TRUE(paddle_model_ready());
    const int pictures[PADDLE_PART_COUNT] = {PADDLE_TEXTURE_CAP_PLAIN, PADDLE_TEXTURE_BLUE, PADDLE_TEXTURE_CENTRE,
                                             PADDLE_TEXTURE_BLUE, PADDLE_TEXTURE_CAP_PLAIN};
    for (int part = 0; part < PADDLE_PART_COUNT; ++part) {
        const int lit = field_pixels([&] {
            Mat4 placement;
            placement.rotate_degrees(0.0f, 0.0f, 90.0f);
            placement.rotate_degrees(180.0f, 0.0f, 0.0f);
            placement.scale(0.05f, 0.05f, 0.05f);
            placement.translate(0.5f, 0.35f, 2.5f);
            g_renderer.set_state(StateCategory::Depth, DepthCode::On);
            g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
            g_renderer.bind_texture(PHONG_TEXTURE);
            g_renderer.bind_texture_stage1(pictures[part]);
            g_renderer.set_state(StateCategory::Stage1Op, StageCode::Add);
            g_paddle_part_containers[part].update_env_map(placement, *g_paddle_part_meshes[part]);
            g_renderer.set_view_matrix(placement);
            g_renderer.current_container = &g_paddle_part_containers[part];
            g_renderer.draw_current_container();
            g_renderer.set_state(StateCategory::Depth, DepthCode::Off);
        });
        EXPECT_GT(lit, PIXEL_FLOOR) << "paddle piece " << part;
    }
    // The whole paddle in each look, and its caps and ice block.
    g_paddle_sprite_mode = 0;
    g_paddle.x = 0.5f;
    g_paddle.y = 0.35f;
    for (int look = 0; look < 4; ++look)
        EXPECT_GT(field_pixels([&] { paddle_draw(look, 1.0f, 1.0f); }), PIXEL_FLOOR) << "look " << look;
    for (int shine = 5; shine <= 8; ++shine)
        EXPECT_GT(field_pixels([&] { paddle_draw_shine(shine, 1.0f, 1.0f); }), PIXEL_FLOOR) << "shine " << shine;
}

TEST_F(ModelsSeen, MainMenuShowsItsSevenLines)
{
    texts_load("data/Textes0.txt");
    for (BitmapFont* font : {&g_font_menu0, &g_font_menu1}) font->set_renderer(&g_renderer);
    g_font_menu0.build("data/gfx/fontes/fontemenu0.png", FONT_LIST_MENU, 210);
    g_font_menu1.build("data/gfx/fontes/fontemenu1.png", FONT_LIST_MENU, 212);
    g_mouse_x = g_mouse_y = -1;
    g_left_click = 0;
    const std::vector<uint8_t> rgba = frame(screen_main_menu);
    const int top = PLAY_PICTURE_H / 2;
    const int line = static_cast<int>(menu_line_height());
    ASSERT_GT(line, 4);
    EXPECT_EQ(lit_pixels(rgba, 0, top), 0);
    for (int k = 0; k < 7; ++k)
        EXPECT_GT(lit_pixels(rgba, top + k * line, line), PIXEL_FLOOR) << "menu line " << k;
    g_font_menu0.release_textures();
    g_font_menu1.release_textures();
    texts_free();
}

}  // namespace

