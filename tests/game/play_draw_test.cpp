// The play screen's drawing: its decisions (damage frames, reflection
// phases, the paddle's blink, the wall's countdown, capsule looks, the
// multiplier banner), the rows and bricks it draws, and golden pictures of
// the flat field and of the objects and effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render_state_names.h"
#include "game/boss.h"
#include "game/front_end_values.h"
#include "game/play_draw.h"
#include "game/play_draw_bricks.h"
#include "game/play_draw_objects.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "tests/game/brick_fixture.h"
#include "tests/game/game_test_support.h"
#include "tests/game/golden_picture.h"
#include "tests/game/play_scene_fixture.h"

namespace {

using PlayDrawRules = GameTest;

TEST_F(PlayDrawRules, DamageFramesCountHitsTakenWithinZeroToFour)
{
    struct Case {
        int loaded, now, frame;
    };
    // The frame is loaded minus now, held to 0..4: 10 - 2 = 8 gives 4, and 0 - 1 = -1 gives 0.
    for (const Case c : {Case{10, 2, 4}, Case{3, 3, 0}, Case{0, 1, 0}, Case{5, 4, 1}, Case{6000, 6000, 0}})
        EXPECT_EQ(brick_damage_frame(c.loaded, c.now), c.frame) << c.loaded << " " << c.now;
    EXPECT_EQ(brick_breaking_frame(1), 0);
    EXPECT_EQ(brick_breaking_frame(9), 4);
    EXPECT_EQ(brick_breaking_frame(0), 0);
}

TEST_F(PlayDrawRules, ReflectionPhaseStepsPerBrickAndWrapsPastTen)
{
    float phase = 2.0f;
    phase = reflection_phase_next(phase);
    EXPECT_FLOAT_EQ(phase, 2.06f);
    phase = reflection_phase_next(phase);
    EXPECT_FLOAT_EQ(phase, 2.12f);
    // A step adds 0.06. 9.95 + 0.06 = 10.01 passes 10 and restarts at exactly 0 with the excess
    // dropped, while 9.9 + 0.06 = 9.96 is kept.
    EXPECT_FLOAT_EQ(reflection_phase_next(9.95f), 0.0f);
    EXPECT_FLOAT_EQ(reflection_phase_next(9.9f), 9.96f);
}

TEST_F(PlayDrawRules, PaddleBlinksAfterANewBall)
{
    struct Case {
        int grace;
        float k;
    };
    // Grace 0 means full strength. While grace runs, the factor does not simply follow the count:
    // 5 gives 0.6 and 3 gives 0.3, yet both 2 and 100 give 0.
    for (const Case c : {Case{0, 1.0f}, Case{5, 0.6f}, Case{3, 0.3f}, Case{61, 0.0f}, Case{2, 0.0f}, Case{100, 0.0f}})
        EXPECT_FLOAT_EQ(paddle_blink_factor(c.grace), c.k) << c.grace;
    // Look and sprite are swapped within each pair, 0 with 1 and 2 with 3.
    EXPECT_EQ(paddle_look_sprite(0), 1);
    EXPECT_EQ(paddle_look_sprite(1), 0);
    EXPECT_EQ(paddle_look_sprite(2), 3);
    EXPECT_EQ(paddle_look_sprite(3), 2);
}

TEST_F(PlayDrawRules, WallBlinksAsItComesUpAndAsItRunsOut)
{
    // Coming up: hidden in the first half of the blink cycle while it blinks.
    g_wall_timer = 250;
    g_wall_blink = 3;
    g_blink_cycle = 10;
    EXPECT_FALSE(wall_frame());
    // The timer runs down on hidden frames too, but the blink count stays at 3 here and drops with
    // the shown frame at cycle 11.
    EXPECT_EQ(g_wall_timer, 249);
    EXPECT_EQ(g_wall_blink, 3);
    g_blink_cycle = 11;
    EXPECT_TRUE(wall_frame());
    EXPECT_EQ(g_wall_blink, 2);
    g_wall_blink = 0;
    g_blink_cycle = 0;
    // With no blinks left the wall shows even in cycle 0.
    EXPECT_TRUE(wall_frame());

    // Running out: shown only in cycles 11..20.
    g_wall_timer = 150;
    // g_wall_blink is 0 by now, so this blinking comes from the low timer alone. The 21 calls take
    // it from 150 to 129.
    for (int cycle = 0; cycle <= 20; ++cycle) {
        g_blink_cycle = cycle;
        const int before = g_wall_timer;
        EXPECT_EQ(wall_frame(), cycle > 10) << cycle;
        EXPECT_EQ(g_wall_timer, before - 1);
    }
    g_wall_timer = 0;
    EXPECT_FALSE(wall_frame());
    // An expired timer stays at 0 instead of going negative.
    EXPECT_EQ(g_wall_timer, 0);
}

TEST_F(PlayDrawRules, CapsuleLooksByCode)
{
    g_code_mode = 1;
    const CapsuleLook gem = capsule_look(557);
    EXPECT_EQ(gem.mesh, CapsuleMesh::Gem);
    EXPECT_EQ(gem.texture, 67);
    EXPECT_EQ(gem.spin, SpinAxis::Y);
    const CapsuleLook bonus = capsule_look(3);
    EXPECT_EQ(bonus.mesh, CapsuleMesh::Bonus);
    EXPECT_EQ(bonus.texture, 283);
    EXPECT_EQ(bonus.spin, SpinAxis::X);
    // Indexed by n from 1, so entry 0 is only padding. Code -n - 1 runs from -2 for n = 1 to -14
    // for n = 13, where picture 7 gives texture 85 + 7 = 92.
    const int pictures[14] = {0, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6, 6, 7};
    for (int n = 1; n <= 13; ++n) {
        EXPECT_EQ(malus_picture(n), pictures[n]) << n;
        const CapsuleLook malus = capsule_look(-n - 1);
        EXPECT_EQ(malus.mesh, CapsuleMesh::Malus);
        EXPECT_EQ(malus.texture, 85 + pictures[n]) << n;
    }
    // Game mode 0: only gems spin.
    g_code_mode = 0;
    EXPECT_EQ(capsule_look(557).spin, SpinAxis::Y);
    EXPECT_EQ(capsule_look(3).spin, SpinAxis::None);
    EXPECT_EQ(capsule_look(-5).spin, SpinAxis::None);
}

TEST_F(PlayDrawRules, MultiplierBannerShrinksFromTheScreenHeight)
{
    int start = 40;
    BannerQuad q = multiplier_banner(40, start, 240);
    EXPECT_FLOAT_EQ(q.half_size, 240.0f);
    EXPECT_FLOAT_EQ(q.alpha, 0.7f);
    // Half size is height * timer / start, 240 * 10 / 40 = 60. Alpha fits the same ratio capped at
    // 0.7: 10 / 40 = 0.25, and 40 / 40 is cut to 0.7.
    q = multiplier_banner(10, start, 240);
    EXPECT_FLOAT_EQ(q.half_size, 60.0f);
    EXPECT_FLOAT_EQ(q.alpha, 0.25f);
    // The call writes start when it is not positive: it takes the timer's value, 30 here, but at
    // least 1, so a timer of 0 cannot leave a zero divisor.
    start = 0;
    q = multiplier_banner(30, start, 480);
    EXPECT_EQ(start, 30);
    EXPECT_FLOAT_EQ(q.half_size, 480.0f);
    start = -3;
    multiplier_banner(0, start, 480);
    EXPECT_EQ(start, 1);
}

TEST_F(PlayDrawRules, BallLooksByKindAndBomb)
{
    Ball b{};
    b.size = 4;
    int sprite = -1;
    float s = 0.0f;
    for (int kind = 1; kind <= 3; ++kind) {
        b.kind = kind;
        ASSERT_TRUE(ball_sprite_look(b, &sprite, &s));
        EXPECT_EQ(sprite, kind - 1);
        EXPECT_FLOAT_EQ(s, 2.0f);
    }
    b.kind = 4;
    EXPECT_FALSE(ball_sprite_look(b, &sprite, &s));
    // The bomb timer overrides the kind: kind 4 had no sprite a moment ago and now gets sprite 6,
    // with a scale that swings around 2.
    b.bomb_timer = 2;
    b.size = 1;
    g_ball_pulse = 0.0f;
    ASSERT_TRUE(ball_sprite_look(b, &sprite, &s));
    EXPECT_EQ(sprite, 6);
    EXPECT_FLOAT_EQ(s, 2.0f);  // sin 0 + 2
}

// Triangles the stand-in was asked to draw: 2D quads batched or one by one,
// and 3D quads.
int traced_triangles()
{
    int triangles = 0;
    for (const std::string& call : d3d9_trace_calls()) {
        int type = 0, count = 0;
        // Types 4 and 6 are Direct3D's triangle list and triangle fan, whose primitive count is
        // the number of triangles. DrawPrimitive has the start vertex before the count; %*d skips
        // it without adding to sscanf's result, hence the 1 below.
        if (std::sscanf(call.c_str(), "DrawPrimitiveUP(%d, %d", &type, &count) == 2 && (type == 4 || type == 6))
            triangles += count;
        else if (std::sscanf(call.c_str(), "DrawPrimitive(6, %*d, %d", &count) == 1)
            triangles += count;
    }
    return triangles;
}

class PlayDrawScene : public PlaySceneFixture {};

TEST_F(PlayDrawScene, BackgroundDrawsOnlyTheRowsNearTheView)
{
    g_camera_y = 2.0f;
    g_view_height = 1.0f;
    for (const bool tilted : {false, true}) {
        g_view2d.perspective = tilted ? 1 : 0;
        int expected_rows = 0;
        for (int b = 0; b < BACKGROUND_ROWS_DRAWN; ++b) {
            // Rows are 1/12 tall and y is measured from the view's top, 0.1 above the camera. Flat
            // shows rows 20 to 37, which is 18; tilted looks further up and adds rows 5 to 19,
            // which makes 33.
            const float y = b / 12.0f - g_camera_y + 0.1f;
            EXPECT_EQ(background_row_visible(b), y >= (tilted ? -1.5f : -0.25f) && y < 1.25f) << b;
            expected_rows += background_row_visible(b);
        }
        EXPECT_EQ(expected_rows, tilted ? 33 : 18);
        ASSERT_TRUE(g_renderer.begin_frame());
        set_view(0.0f, g_camera_y - 0.1f, 0.93f, g_view_height);
        d3d9_trace_clear();
        d3d9_trace_enable(true);
        play_draw_background();
        // Batched quads reach the device at the flush, so it has to come before the trace goes
        // off. Each tile is a quad of two triangles.
        g_renderer.flush_2d();
        d3d9_trace_enable(false);
        g_renderer.end_frame();
        EXPECT_EQ(traced_triangles(), expected_rows * TILE_MAP_COLUMNS * 2) << tilted;
    }
}

TEST_F(PlayDrawScene, BreakingBrickFadesByTheGuardedDamage)
{
    g_setting_3d_off = 1;
    scene_brick_type(0, 2, 1);
    const uint32_t serial = put_brick(0, 10, 3, 1);
    // A negative cell value marks a brick that is breaking. The id needs the serial that put_brick
    // returned.
    grid_stamp_brick(g_level.cells, 10, 3, brick_id_make(0, serial), -1);
    g_break_damage = 0;
    g_camera_y = 0.0f;
    g_view_height = 0.75f;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    draw_screen(0.0f, -0.1f, 1.0f, 0.75f);
    // Drawing itself raised the 0 to 1, and the change stays in the global.
    EXPECT_EQ(g_break_damage, 1);
    g_renderer.flush_2d();
    const std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    // The brick's centre shows frame 0 at full strength.
    const int x = static_cast<int>(11 * 0.025f * width_), y = static_cast<int>((3.5f / 30.0f + 0.1f) / 0.75f * height_);
    // Four bytes per pixel, row after row. The point is 11 columns of 0.025 across and 3.5 rows of
    // 1/30 down, plus the 0.1 that the view starts above 0: (0.1167 + 0.1) / 0.75 = 0.289 of the
    // height.
    const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * width_ + x)];
    EXPECT_EQ(p[0], 204);
    EXPECT_EQ(p[1], 34);
    EXPECT_EQ(p[2], 34);
}

TEST_F(PlayDrawScene, FlatFieldMatchesTheGoldenPicture)
{
    g_setting_3d_off = 1;
    scene_brick_type(0, 1, 1);
    scene_brick_type(1, 2, 1);
    scene_brick_type(2, 1, 2);
    // Frames 0..4: loaded with 10 hits, 0..4 taken.
    for (int f = 0; f < 5; ++f) {
        const uint32_t serial = put_brick(0, 2 + 3 * f, 4, 10);
        grid_stamp_brick(g_level.cells, 2 + 3 * f, 4, brick_id_make(0, serial), static_cast<int16_t>(10 - f));
    }
    put_brick(1, 4, 8, 6000);
    put_brick(1, 8, 8, 6000);
    put_brick(1, 20, 8, 2);
    // A two-row brick halfway through its break.
    const uint32_t breaking = put_brick(2, 30, 6, 1);
    grid_stamp_brick(g_level.cells, 30, 6, brick_id_make(2, breaking), -8);
    brick_instances_build();
    // Against this 16 the cell's -8 is half of the break.
    g_break_damage = 16;
    g_shine_phase = 0.1f;
    g_camera_y = 0.0f;
    g_view_height = 0.75f;
    // The overlay's shadows reach the device when the first frame ends.
    for (int frame = 0; frame < 2; ++frame) {
        // Only the first frame is ended here. The second stays open, because its pixels are read
        // after the flush and before end_frame.
        if (frame > 0)
            g_renderer.end_frame();
        ASSERT_TRUE(g_renderer.begin_frame());
        g_renderer.clear();
        draw_screen(-0.05f, -0.1f, 1.1f, 0.75f);
    }
    g_renderer.flush_2d();
    const std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    golden_picture_check("play_field_flat.png", rgba, width_, height_);
    // The sheets are as they were.
    EXPECT_EQ(g_ball_sprites[0].texture_id, 9);
}

// The overlay drawn only where it holds shadow shows what the whole overlay
// quad shows, also in the frame after a shadow goes, while the texture
// still holds it until that frame ends.
TEST_F(PlayDrawScene, ShadowOverlayShowsWhatTheWholeQuadShows)
{
    const SpriteQuad whole{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 120.0f / 255.0f, 245.0f / 255.0f, GRID_OVERLAY_TEXTURE};
    // Draws one frame and returns its pixels, or an empty vector if the frame cannot begin. The
    // two modes differ only in how the shadow layer is drawn, so a difference in the pictures
    // comes from there.
    auto frame = [&whole](bool partial) {
        if (!g_renderer.begin_frame())
            return std::vector<uint8_t>();
        g_renderer.clear();
        set_view(0.0f, -0.1f, 0.93f, 0.75f);
        // The hand-over of every play frame, then the layer.
        g_grid_dirty = {0, 0, 122, 240};
        grid_overlay_flush();
        grid_dirty_reset();
        g_renderer.set_state(StateCategory::Depth, DepthCode::Off);
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::Off);
        // An untextured backdrop of one colour, against which the shadows show in the pixels.
        g_renderer.draw_quad_2d(0.0f, 0.0f, float(width_), float(height_), 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.6f, 0.7f);
        g_renderer.set_state(StateCategory::Stage0Op, StageCode::TextureAndDiffuse);
        if (partial) {
            play_draw_shadow_overlay();
        } else {
            g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
            g_view2d.draw_sprite(whole, 0.0f, 0.0f, 1.0f, 245.0f / 60.0f);
            g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
        }
        g_renderer.flush_2d();
        std::vector<uint8_t> rgba = back_buffer_read();
        g_renderer.end_frame();
        return rgba;
    };
    g_setting_3d_off = 1;
    g_view2d.perspective = 0;
    std::vector<uint8_t> seen[2][3];
    for (const bool partial : {false, true}) {
        // An empty overlay in the texture and behind it.
        grid_overlay_clear();
        // Two frames, because an overlay flushed in one frame shows only in the next. After them
        // no shadow from the other mode's run is left in the texture.
        frame(partial);
        frame(partial);
        grid_overlay_mark(3 * 10, 2 * 9, 6, 1);
        // Picture 0 is taken while the mark is still on its way to the texture, picture 1 shows it
        // although it has just been erased, and picture 2 no longer has it.
        seen[partial][0] = frame(partial);
        grid_overlay_erase(3 * 10, 2 * 9, 6, 1);
        seen[partial][1] = frame(partial);
        seen[partial][2] = frame(partial);
    }
    // The mark shows in the frame after it was made and is gone the frame after.
    ASSERT_FALSE(seen[0][1].empty());
    // If the mark never showed, the comparisons below would pass on pictures without a shadow.
    EXPECT_NE(seen[0][1], seen[0][2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(seen[0][k] == seen[1][k]) << "frame " << k;
}

TEST_F(PlayDrawScene, ObjectsAndEffectsMatchTheGoldenPicture)
{
    g_setting_3d_off = 1;
    g_code_mode = 1;
    g_camera_y = 2.0f;
    g_view_height = 0.75f;
    // Heights are given from the view's top, 2.0 - 0.1 = 1.9, so that the objects land within the
    // 0.75 high picture.
    const float top = g_camera_y - 0.1f;
    // Three ball kinds and a bomb, one fire ball with its halo.
    for (int kind = 1; kind <= 4; ++kind) {
        Ball& b = g_balls[g_ball_count++];
        b = Ball{};
        // The fourth ball is the bomb: kind 1 with its bomb timer set.
        b.kind = kind == 4 ? 1 : kind;
        b.size = 1;
        b.bomb_timer = kind == 4 ? 1 : 0;
        b.x = 0.1f + 0.08f * kind;
        b.y = top + 0.1f;
    }
    // The three capsule kinds.
    const int16_t codes[3] = {557, -3, 3};
    for (int i = 0; i < 3; ++i)
        g_capsules[g_capsule_count++] = BonusCapsule{0.6f + 0.1f * i, top + 0.1f, 0.0f, codes[i], 30.0f};
    for (int i = 0; i < 3; ++i)
        g_missiles[g_missile_count++] = Missile{0.2f + 0.05f * i, top + 0.3f, 1};
    g_beam_on = 1;
    g_beam_level = 4;
    g_beam_x = 0.3f;
    g_beam_y = top + 0.45f;
    // Half of the blast is left, 10 of 20.
    g_blast_timer = 10;
    g_blast_start = 20;
    g_blast_x = 0.75f;
    g_blast_y = top + 0.45f;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    draw_screen(0.0f, top, 1.0f, 0.75f);
    g_renderer.flush_2d();
    const std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    golden_picture_check("play_objects.png", rgba, width_, height_);
    // Drawing a running blast has to leave its start value as it was set.
    EXPECT_EQ(g_blast_start, 20);
}

} // namespace
