// A play screen built in memory for the drawing tests: test pictures under
// every texture id the field draws with, brick types, ball sprites, capsule
// meshes, the effect meshes and the grid overlay, on a 640 x 480 renderer. Each picture is made of a few plain colours so that a wrong texture,
// rectangle or blend shows at once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/brick_instances.h"
#include "game/bricks.h"
#include "game/effect_meshes.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_loader.h"
#include "game/play_draw.h"
#include "game/sprite_sheets.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/golden_picture.h"
#include "tests/game/game_test_support.h"

inline void scene_plain_texture(int id, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    make_texture(id, 32, [=](int, int, uint8_t* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }, 1);
}

// A round spot of the colour, clear outside.
inline void scene_disc_texture(int id, uint8_t r, uint8_t g, uint8_t b)
{
    make_texture(id, 32, [=](int x, int y, uint8_t* p) {
        const int dx = x - 16, dy = y - 16;
        const int d2 = dx * dx + dy * dy;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = static_cast<uint8_t>(d2 < 144 ? 255 : d2 < 256 ? 128 : 0);
    }, 1);
}

// A white brick type of columns x rows cells.
inline void scene_brick_type(int type, int columns, int rows)
{
    set_type_footprint(type, columns, rows);
    g_brick_types[type].r = g_brick_types[type].g = g_brick_types[type].b = g_brick_types[type].a = 1.0f;
}

class PlaySceneFixture : public GameDeviceFixture {
protected:
    static constexpr int BALL_CELL = 32;  // pixels of one ball-sheet cell

    void SetUp() override
    {
        game_state_reset_all();
        ASSERT_TRUE(game_renderer_open());
        g_view2d.renderer = &g_renderer;
        for (BrickType& type : g_brick_types)
            type = BrickType{};
        make_textures();
        make_sprites();
        make_meshes();
        for (int j = 0; j < TILE_MAP_COLUMNS; ++j)
            for (int b = 0; b < TILE_MAP_ROWS; ++b)
                g_tile_map[j * TILE_MAP_ROWS + b] = TILE_TEXTURE_BASE + (j + b) % 3;
    }

    void TearDown() override
    {
        for (auto [container, object] : {std::pair{&g_gem_mesh, &g_gem_object}, std::pair{&g_bonus_mesh, &g_bonus_object},
                                         std::pair{&g_malus_mesh, &g_malus_object}}) {
            container->release();
            delete *object;
            *object = nullptr;
        }
        g_shadow_disc.release();
        g_glow_disc.release();
        g_ring_mesh.release();
        brick_instances_free();
        grid_overlay_free();
        for (BrickType& type : g_brick_types)
            type = BrickType{};
        g_setting_3d_off = 0;
        g_code_mode = 0;
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }

    // The view of the play frame over the field from (x, y), w wide and h high.
    static void set_view(float x, float y, float w, float h)
    {
        g_view2d.set_virtual_size(w, h);
        g_view2d.set_origin(x, y);
        g_view2d.set_origin(x, y);
    }

    // Background, perspective and field, as the play frame draws them.
    static void draw_screen(float x, float y, float w, float h)
    {
        set_view(x, y, w, h);
        play_draw_background();
        g_renderer.near_clip = 0.1f;
        g_renderer.far_clip = 5.0f;
        g_renderer.set_perspective();
        set_view(x, y, w, h);
        play_draw_field();
    }

    // The stand-in's smallest display mode.
    static constexpr int width_ = 640;
    static constexpr int height_ = 480;

private:
    static void make_textures()
    {
        scene_plain_texture(TILE_TEXTURE_BASE, 20, 30, 60);
        scene_plain_texture(TILE_TEXTURE_BASE + 1, 30, 50, 40);
        scene_plain_texture(TILE_TEXTURE_BASE + 2, 50, 30, 50);
        // The border: grey pieces with a light edge row.
        make_texture(104, 64, [](int x, int y, uint8_t* p) {
            p[0] = p[1] = static_cast<uint8_t>(y % 16 < 2 ? 220 : 120);
            p[2] = static_cast<uint8_t>(x < 21 ? 160 : 90);
            p[3] = 255;
        }, 1);
        // The reflection: a soft white band in the first third.
        make_texture(8, 64, [](int x, int, uint8_t* p) {
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(x < 20 ? x * 10 : 0);
        }, 1);
        // One colour per damage frame of theme 0, each channel a multiple of 17
        // so that 4-bit texels keep it.
        const uint8_t frames[5][3] = {{204, 34, 34}, {34, 204, 34}, {34, 34, 204}, {221, 221, 34}, {204, 34, 204}};
        for (int f = 0; f < 5; ++f)
            scene_plain_texture(BRICK_THEME_TEXTURE_BASE + f, frames[f][0], frames[f][1], frames[f][2]);
        grid_overlay_allocate();
        grid_overlay_clear();
        g_renderer.create_texture(GRID_OVERLAY_TEXTURE, GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, g_grid_overlay,
                                  GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, 1);
        // The ball sheet: a row of coloured spots, one per cell.
        const uint8_t spots[8][3] = {{250, 250, 250}, {250, 120, 20}, {120, 120, 255}, {255, 255, 80},
                                     {80, 255, 255},  {160, 255, 160}, {40, 40, 40},   {0, 0, 0}};
        make_texture(9, 256, [&](int x, int y, uint8_t* p) {
            const int cell = x / BALL_CELL;
            const int dx = x % BALL_CELL - 16, dy = y - 16;
            const bool inside = y < BALL_CELL && dx * dx + dy * dy < 196;
            p[0] = spots[cell][0];
            p[1] = spots[cell][1];
            p[2] = spots[cell][2];
            p[3] = static_cast<uint8_t>(inside ? 255 : 0);
        }, 1);
        make_texture(251, 256, [](int x, int y, uint8_t* p) {
            const int dx = x % BALL_CELL - 16, dy = y - 16;
            p[0] = p[1] = p[2] = 0;
            p[3] = static_cast<uint8_t>(y < BALL_CELL && dx * dx + dy * dy < 196 ? 150 : 0);
        }, 1);
        scene_disc_texture(252, 255, 200, 120);
        make_texture(103, 32, [](int x, int y, uint8_t* p) {
            p[0] = p[1] = p[2] = static_cast<uint8_t>(40 + 4 * (x + y) / 2);
            p[3] = 255;
        }, 1);
        scene_plain_texture(67, 40, 220, 120);   // gem 3
        scene_plain_texture(87, 150, 20, 20);    // malus picture 2
        scene_plain_texture(283, 30, 90, 200);   // bonus 3
        for (int m = 2; m <= 5; ++m)
            scene_plain_texture(103 + m, static_cast<uint8_t>(60 * m), 200, 60);
    }

    static void make_sprites()
    {
        const float cell = BALL_CELL / 256.0f;
        for (int i = 0; i < 8; ++i)
            g_ball_sprites[i] = SpriteQuad{1.0f, 1.0f, 1.0f, 1.0f, i * cell, 0.0f, (i + 1) * cell, cell, 9};
    }

    static void make_meshes()
    {
        effect_meshes_build();
        const std::pair<VertexBufferContainer*, Object3D**> meshes[] = {
            {&g_gem_mesh, &g_gem_object}, {&g_bonus_mesh, &g_bonus_object}, {&g_malus_mesh, &g_malus_object}};
        for (auto [container, object] : meshes) {
            *object = brick_box_mesh_build(0.04f, 0.025f, 0.02f, 0.0f, 0.0f, 1.0f, 1.0f);
            container->set_renderer(&g_renderer);
            container->fill_sphere_mapped(**object);
        }
    }
};
