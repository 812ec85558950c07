// The boss drawing: the flash and beam weights, the morph source of each
// animation state, what a boss of each energy draws, and a golden picture.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/render_state_names.h"
#include "game/boss.h"
#include "game/boss_draw.h"
#include "game/effect_meshes.h"
#include "tests/game/play_drawing_fixture.h"

#include <gtest/gtest.h>

namespace {

// Both weights are compared as pure functions of a counter, so neither a mesh nor a device is
// needed here.
TEST(BossDrawWeights, FlashAndBeamWarning)
{
    // The expected values fit counter / (1.5 x frame rate): 30 / 90 is 1/3, and 1 / 90 is the
    // value one frame before the flash ends. A frame rate of 0 must give weight 0 instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(boss_flash_weight(30, 60), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(boss_flash_weight(1, 60), 1.0f / 90.0f);
    EXPECT_FLOAT_EQ(boss_flash_weight(5, 0), 0.0f);
    struct Case {
        int countdown;
        float weight;
    };
    // The countdown runs down from 90. The weight rises as (90 - countdown) / 30 until 60, so 75
    // gives 15 / 30 = 0.5, holds at 1 from 60 to 30, then falls as countdown / 30, so 15 gives 0.5
    // again.
    for (const Case& c : {Case{90, 0.0f}, Case{75, 0.5f}, Case{61, 29.0f / 30.0f}, Case{60, 1.0f}, Case{45, 1.0f},
                          Case{30, 1.0f}, Case{15, 0.5f}, Case{1, 1.0f / 30.0f}})
        EXPECT_FLOAT_EQ(boss_beam_weight(c.countdown), c.weight) << c.countdown;
}

// A sphere with normals, for boss meshes that boss_free releases.
Object3D* sphere(float radius, int segments = 12)
{
    Object3D* o = new Object3D;
    o->make_sphere(radius, segments, 0);
    o->compute_smooth_normals(-1);
    return o;
}

// The meshes are made with new and handed to the boss globals, so TearDown gives them back through
// boss_free. It also runs when an ASSERT leaves the test early, which a call at the end of the
// test body would not.
class BossMeshes : public ::testing::Test {
protected:
    void TearDown() override { boss_free(); }
};

TEST_F(BossMeshes, MorphSourceFollowsTheAnimationState)
{
    // Each slot gets a mesh of its own, so comparing pointers tells exactly which animation and
    // which frame was chosen.
    for (int a = 0; a < 2; ++a)
        for (int f = 0; f < 3; ++f)
            g_boss_anim_models[a][f] = sphere(1.0f);
    g_boss_anim_frames[0] = 3;
    g_boss_anim_frames[1] = 3;
    g_boss_corps[0] = sphere(1.0f);
    g_boss_corps[1] = sphere(1.2f);
    Boss b = {};
    BossMorphSource s;

    // Inside an animation both ends come from the current one: models[anim][anim_frame] to
    // models[anim][anim_next], here [1][1] to [1][2].
    b.anim = 1;
    b.anim_frame = 1;
    b.anim_next = 2;
    ASSERT_TRUE(boss_morph_source(b, s));
    EXPECT_EQ(s.from, g_boss_anim_models[1][1]);
    EXPECT_EQ(s.to, g_boss_anim_models[1][2]);

    // Frame -1 is the passage between two animations. The start is the last frame of
    // anim_previous, found from its frame count (3 - 1 = 2), and the end is anim_next of the
    // current animation.
    b.anim_frame = -1;
    b.anim_previous = 0;
    b.anim_next = 0;
    ASSERT_TRUE(boss_morph_source(b, s));
    EXPECT_EQ(s.from, g_boss_anim_models[0][2]);  // the previous animation's last frame
    EXPECT_EQ(s.to, g_boss_anim_models[1][0]);

    // Frame -2 takes the pair of g_boss_corps shapes and ignores the animation numbers, which are
    // still set from the step before.
    b.anim_frame = -2;
    ASSERT_TRUE(boss_morph_source(b, s));
    EXPECT_EQ(s.from, g_boss_corps[0]);
    EXPECT_EQ(s.to, g_boss_corps[1]);

    // No current animation, no previous one, or a frame that does not exist:
    // the shape stays as it was.
    struct Case {
        int frame, next, anim, previous;
    };
    // In order: no current animation, no previous one, a previous one without meshes here, frames
    // 5 and 6 of an animation that has 3, a next frame of 16, a frame below -2, and a previous
    // animation of 9. A false result means that the caller must not use what s holds, since it
    // still has the pointers of the last success.
    for (const Case& c : {Case{0, 1, -1, 0}, Case{-1, 0, 1, -1}, Case{-1, 0, 1, 3}, Case{5, 6, 0, -1},
                          Case{0, 16, 0, -1}, Case{-3, 0, 0, 0}, Case{-1, 0, 1, 9}}) {
        b.anim_frame = c.frame;
        b.anim_next = c.next;
        b.anim = c.anim;
        b.anim_previous = c.previous;
        EXPECT_FALSE(boss_morph_source(b, s)) << c.frame << " " << c.anim << " " << c.previous;
    }
}

class BossDrawing : public PlayDrawingFixture {
protected:
    void SetUp() override
    {
        PlayDrawingFixture::SetUp();
        effect_meshes_build();
    }
    void TearDown() override
    {
        // The boss and the effect meshes are released before the base fixture is taken down, in
        // the reverse order of SetUp.
        boss_free();
        g_shadow_disc.release();
        g_glow_disc.release();
        g_ring_mesh.release();
        PlayDrawingFixture::TearDown();
    }

    // A planes-only body and two satellites, each with two shapes, textured.
    static void boss_make()
    {
        // The two shapes of a pair have the same number of segments, so their vertices correspond
        // one to one, while the different radii make the choice of shape visible in the picture.
        g_boss_corps[0] = sphere(1.0f, 16);
        g_boss_corps[1] = sphere(0.6f, 16);
        g_boss_sat_planes[0][0] = sphere(1.0f, 8);
        g_boss_sat_planes[0][1] = sphere(1.0f, 8);
        g_boss_sat_planes[1][0] = sphere(1.0f, 8);
        g_boss_sat_planes[1][1] = sphere(0.5f, 8);
        // The two arrays run in parallel: container i is filled from shape i, the first shape of
        // its pair.
        VertexBufferContainer* containers[3] = {&g_boss_body, &g_boss_sat1, &g_boss_sat2};
        Object3D* shapes[3] = {g_boss_corps[0], g_boss_sat_planes[0][0], g_boss_sat_planes[1][0]};
        for (int i = 0; i < 3; ++i) {
            containers[i]->set_renderer(&g_renderer);
            containers[i]->fill_sphere_mapped(*shapes[i]);
        }
        // The spot is brightest at (24, 24) and fades with the squared distance: at d = 899 it is
        // 200 - 179 = 21, so it meets the surrounding 20 without a visible edge.
        make_texture(103, 64, [](int x, int y, uint8_t* p) {
            const int d = (x - 24) * (x - 24) + (y - 24) * (y - 24);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(d < 900 ? 200 - d / 5 : 20);
            p[3] = 255;
        });
        const uint8_t colours[3][3] = {{150, 30, 30}, {30, 150, 30}, {30, 30, 170}};
        for (int i = 0; i < 3; ++i)
            make_texture(BOSS_BODY_TEXTURE + i, 32, [&](int x, int y, uint8_t* p) {
                // Cells of 4 by 8 texels alternate between the full colour and half of it, so a
                // wrong turn or mapping shows up in the picture. For the body, texel (0, 0) is
                // 150, 30, 30 and texel (4, 0) is 75, 15, 15.
                const bool stripe = (x / 4 + y / 8) % 2;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<uint8_t>(colours[i][k] / (stripe ? 2 : 1));
                p[3] = 255;
            });
        Boss& b = g_boss;
        // g_boss is shared by the whole program, so it is emptied before the values are set; a
        // flash counter left by an earlier test would change the drawing.
        b = Boss{};
        b.x = 0.5f;
        b.y = 0.2f;
        b.zoom = 1.0f;
        b.body_radius = 0.08f;
        b.sat1_radius = 0.03f;
        b.sat2_radius = 0.025f;
        b.sat1_x = -0.13f;
        b.sat1_y = 0.02f;
        b.sat2_x = 0.13f;
        b.sat2_y = -0.03f;
        b.sat1_w = 30.0f;
        b.rz = 20.0f;
        b.rx = 10.0f;
        b.NBSATS = 2;
        b.NRJ = 3;
        b.NRJSAT1 = 2;
        b.NRJSAT2 = 2;
        // Frame -2 needs no animation model, so the -1 in both animation numbers does no harm.
        b.anim_frame = -2;
        b.anim = -1;
        b.anim_previous = -1;
        b.anim_blend = 0.5f;
        g_view_zoom = 0.6f;
        g_view_height = 0.42f;
    }

    static int draws_of_one_frame()
    {
        // The start value of -1 matches no expected count, so a frame whose callback did not run
        // fails the comparison.
        int draws = -1;
        frame([&] {
            play_view_set(0.2f, 0.0f, false);
            // The trace is emptied after the view is set and read straight after boss_draw, so
            // only the draw calls of the boss are counted.
            d3d9_trace_clear();
            d3d9_trace_enable(true);
            boss_draw();
            draws = trace_count("DrawIndexedPrimitive");
            d3d9_trace_enable(false);
        });
        return draws;
    }
};

TEST_F(BossDrawing, EnergyAndSatelliteCountChooseWhatIsDrawn)
{
    boss_make();
    struct Case {
        int energy, satellites, sat1_energy, draws;
    };
    // Each drawn part has a shadow and a mesh.
    for (const Case& c : {Case{0, 2, 2, 0}, Case{3, 0, 2, 2}, Case{3, 1, 2, 4}, Case{3, 2, 2, 6}, Case{3, 2, 0, 4}}) {
        // Energy 0 draws nothing, though both satellites still have 2. Otherwise the count is 2
        // for the body plus 2 for each satellite within NBSATS that has energy: {3, 2, 0} gives 2
        // + 0 + 2 = 4.
        g_boss.NRJ = c.energy;
        g_boss.NBSATS = c.satellites;
        g_boss.NRJSAT1 = c.sat1_energy;
        EXPECT_EQ(draws_of_one_frame(), c.draws) << c.energy << " " << c.satellites << " " << c.sat1_energy;
    }
}

TEST_F(BossDrawing, FlashCountersFallOncePerDrawnFrame)
{
    boss_make();
    g_boss.body_flash = 3;
    g_boss.sat1_flash = 1;
    g_boss.sat2_flash = 0;
    // Drawing itself lowers the counters, so a second boss_draw in one frame would shorten the
    // flash. A counter at 0 stays there and does not go to -1.
    draws_of_one_frame();
    EXPECT_EQ(g_boss.body_flash, 2);
    EXPECT_EQ(g_boss.sat1_flash, 0);
    EXPECT_EQ(g_boss.sat2_flash, 0);
    // Without energy the body is not drawn, so its counter keeps the 2.
    g_boss.NRJ = 0;
    draws_of_one_frame();
    EXPECT_EQ(g_boss.body_flash, 2);
}

TEST_F(BossDrawing, BodyAndSatellitesMatchTheGoldenPicture)
{
    boss_make();
    // The flash weight depends on the frame rate, so the rate is fixed to keep the picture the
    // same on each run.
    g_frame_rate = 60;
    g_boss.body_flash = 30;  // weight 1/3
    const std::vector<uint8_t> rgba = frame([] {
        // The backdrop comes first, so the boss is drawn over it.
        backdrop_draw();
        play_view_set(0.2f, 0.0f, false);
        boss_draw();
    });
    golden_picture_check("boss.png", rgba, PLAY_PICTURE_W, PLAY_PICTURE_H);
}

}  // namespace
