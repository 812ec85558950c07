// The end-of-game 3D messages: text placement, the flyers' motion, the orbit
// order, both scenes on a device, and the guards for missing enemy models.
#include "tests/app/presentation_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/end_message.h"
#include "engine/core/frame_timer.h"
#include "game/effect_meshes.h"
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "game/enemy_types.h"
#include "game/main_description.h"
#include "game/front_end_values.h"
#include "media/text/text_generator.h"

namespace {

// The cases sit on both sides of the step: twelve characters still give 0.05, the thirteenth moves
// the text to 0.15. The empty and the null text count as short ones.
TEST(EndMessage, TextOffsetFollowsTheLength)
{
    EXPECT_EQ(end_message_text_x("ABCDEFGHIJKL"), 0.05f);
    EXPECT_EQ(end_message_text_x("ABCDEFGHIJKLM"), 0.15f);
    EXPECT_EQ(end_message_text_x(""), 0.05f);
    EXPECT_EQ(end_message_text_x(nullptr), 0.05f);
}

// One step moves a flyer by velocity times step; x and y run from -50 to 50, z from 0 to 50. A
// position that passes a limit wraps to the opposite one, while the morph value bounces between 0
// and 1.
TEST(EndMessage, FlyersWrapAndBounce)
{
    const struct {
        Vec3 position;
        Vec3 velocity;
        // A wrapped coordinate lands exactly on the opposite limit and the excess is dropped: 49.9
        // + 0.2 = 50.1 gives -50, not -49.9. For z, 49.95 + 0.1 gives 0.
        Vec3 expected;
    } moves[] = {
        {{49.9f, 0.0f, 10.0f}, {0.2f, 0.0f, 0.0f}, {-50.0f, 0.0f, 10.0f}},
        {{-49.9f, 0.0f, 10.0f}, {-0.2f, 0.0f, 0.0f}, {50.0f, 0.0f, 10.0f}},
        {{0.0f, 49.95f, 10.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, -50.0f, 10.0f}},
        {{0.0f, -49.95f, 10.0f}, {0.0f, -0.1f, 0.0f}, {0.0f, 50.0f, 10.0f}},
        {{0.0f, 0.0f, 49.95f}, {0.0f, 0.0f, 0.1f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.05f}, {0.0f, 0.0f, -0.1f}, {0.0f, 0.0f, 50.0f}},
        {{1.0f, 2.0f, 3.0f}, {0.1f, 0.1f, 0.1f}, {1.1f, 2.1f, 3.1f}},
    };
    for (const auto& m : moves) {
        EndFlyer flyer;
        flyer.position = m.position;
        flyer.velocity = m.velocity;
        flyer.spin = {1.0f, 2.0f, 3.0f};
        flyer.morph = 0.5f;
        end_flyer_step(flyer, 1.0f);
        EXPECT_NEAR(flyer.position.x, m.expected.x, 1e-5f);
        EXPECT_NEAR(flyer.position.y, m.expected.y, 1e-5f);
        EXPECT_NEAR(flyer.position.z, m.expected.z, 1e-5f);
        // The wrap moves the position only: the velocity keeps its sign, so the flyer goes on in
        // the same direction.
        EXPECT_EQ(flyer.velocity.x, m.velocity.x);
        EXPECT_EQ(flyer.velocity.z, m.velocity.z);
        EXPECT_EQ(flyer.angles.z, 3.0f);
    }
    // The morph changes by 0.05 x speed x step: 0.5 at speed 1 and step 2 gives 0.6. From 0.98 it
    // would reach 1.03, so it is held at 1 and the speed turns to -1; from 0.02 downwards it is
    // held at 0 and the speed turns to 1.
    const struct {
        float morph;
        float speed;
        float step;
        float expected_morph;
        float expected_speed;
    } morphs[] = {
        {0.98f, 1.0f, 1.0f, 1.0f, -1.0f},
        {0.02f, -1.0f, 1.0f, 0.0f, 1.0f},
        {0.5f, 1.0f, 2.0f, 0.6f, 1.0f},
        {0.5f, -1.0f, 1.0f, 0.45f, -1.0f},
    };
    for (const auto& m : morphs) {
        EndFlyer flyer;
        flyer.position = {0.0f, 0.0f, 10.0f};
        flyer.morph = m.morph;
        flyer.morph_speed = m.speed;
        end_flyer_step(flyer, m.step);
        EXPECT_NEAR(flyer.morph, m.expected_morph, 1e-6f) << m.morph;
        EXPECT_EQ(flyer.morph_speed, m.expected_speed) << m.morph;
    }
}

// The points must come out with view depth falling or equal from one to the next, whatever group
// each belongs to, so the groups are told apart by p.group and not by index.
TEST(EndMessage, OrbitsSortedFarToNear)
{
    g_end_roll = 3.7f;
    Mat4 view;
    view.set_look(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, g_end_roll);
    end_orbits_place(view);
    int groups[3] = {};
    for (int i = 0; i < END_ORBIT_COUNT; ++i) {
        const OrbitPoint& p = g_end_orbits[i];
        if (i > 0) {
            EXPECT_LE(p.view_position.z, g_end_orbits[i - 1].view_position.z) << i;
        }
        // These two are assertions because the group is an index into groups[] just below: a value
        // outside 0 to 2 would write past the array.
        ASSERT_GE(p.group, 0);
        ASSERT_LE(p.group, 2);
        ++groups[p.group];
        // Each group keeps its own ring.
        if (p.group == 0) {
            EXPECT_EQ(p.position.x, 0.0f);
        } else if (p.group == 1) {
            // A circle of radius 25 in the x-z plane, as 25 x 25 = 625.
            EXPECT_NEAR(p.position.x * p.position.x + p.position.z * p.position.z, 625.0f, 0.05f);
        } else {
            // This ring lies in a tilted plane where y is 10/16 of x: a point at x = 16 has y =
            // 10.
            EXPECT_NEAR(p.position.y * 16.0f, p.position.x * 10.0f, 1e-3f);
        }
    }
    EXPECT_EQ(groups[0], 64);
    EXPECT_EQ(groups[1], 64);
    EXPECT_EQ(groups[2], 64);
    // The roll is a global, so it is put back for the tests that follow.
    g_end_roll = 0.0f;
}

// Builds the whole scene on a device for each test and takes it down again. Enemy models, texts
// and meshes are globals that outlive a test, so whatever SetUp() or a test puts there, TearDown()
// must release and clear.
class EndMessageScene : public PresentationFixture {
protected:
    Object3D* models[2] = {};

    void SetUp() override
    {
        PresentationFixture::SetUp();
        if (!install_text_font())
            GTEST_SKIP() << "DejaVu Sans Bold is not installed";
        write_colour_picture(fixture_path("data/gfx/fontes/logo.png"), 255, 200, 0);
        write_colour_picture(fixture_path("data/gfx/fontes/chrome.png"), 0, 100, 255);
        write_colour_picture(fixture_path("data/gfx/divers/PHONG.PNG"), 255, 255, 255, 256);
        // Allocated with strdup() because TearDown() gives the texts back with std::free().
        g_texts[END_GAME_OVER_TEXT] = strdup("GAME OVER");
        g_texts[END_ALL_DONE_TEXT] = strdup("ALL LEVELS DONE");
        // Scenes start without enemy types; a test that wants them calls make_enemy_types() before
        // end_message_setup(), which gives the flyers their types.
        g_enemy_type_count = 0;
        make_device();
        effect_meshes_build();
        end_message_build();
        timer_reset();
    }

    // GoogleTest calls this after a skipped SetUp() too, so each step must cope with things that
    // were never built.
    void TearDown() override
    {
        // A test may have freed the scene as its own last step, so this can be the second call in
        // a row.
        end_message_free();
        for (int t = 0; t < 2; ++t) {
            g_enemy_containers[t].release();
            // Taken by reference, so that the null below reaches the global array: otherwise the
            // next TearDown() would delete the same model again.
            for (Object3D*& model : g_enemy_models[t]) {
                if (model) {
                    model->destroy();
                    delete model;
                }
                model = nullptr;
            }
        }
        g_enemy_type_count = 0;
        for (TextGenerator& generator : g_message_generators)
            generator.clear();
        g_glow_disc.release();
        g_shadow_disc.release();
        g_ring_mesh.release();
        for (int i : {END_GAME_OVER_TEXT, END_ALL_DONE_TEXT}) {
            std::free(g_texts[i]);
            g_texts[i] = nullptr;
        }
        PresentationFixture::TearDown();
    }

    // The caller owns the model; make_enemy_types() hands it to g_enemy_models, from where
    // TearDown() deletes it.
    static Object3D* sphere(int segments)
    {
        auto* model = new Object3D();
        model->make_sphere(1.0f, segments, 0);
        return model;
    }

    // Type 0: a 3D type of one model frame; type 1: two frames of different sizes.
    void make_enemy_types()
    {
        g_enemy_type_count = 2;
        g_enemy_models[0][0] = sphere(8);
        g_enemy_models[1][0] = sphere(8);
        g_enemy_models[1][1] = sphere(10);
        for (int t = 0; t < 2; ++t) {
            // Only frame 0 of each type is given the texture and fills the type's container.
            g_enemy_models[t][0]->stage1_texture = END_WHITE_TEXTURE;
            g_enemy_containers[t].set_renderer(&g_renderer);
            g_enemy_containers[t].fill_sphere_mapped(*g_enemy_models[t][0]);
        }
    }

    // One scene frame after a clear to black, with the device calls traced.
    static std::vector<std::string> traced_frame(int full)
    {
        win_timer_advance(PRESENTATION_FRAME_NS);
        // An expectation and not an assertion: GoogleTest's ASSERT macros return without a value,
        // which a function with a result does not allow.
        EXPECT_TRUE(g_renderer.begin_frame());
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        g_renderer.clear();
        // The trace starts after the frame's begin and clear and stops before its end, so the
        // counts hold the calls of end_message_draw() alone.
        d3d9_trace_clear();
        d3d9_trace_enable(true);
        end_message_draw(full);
        d3d9_trace_enable(false);
        g_renderer.end_frame();
        std::vector<std::string> calls = d3d9_trace_calls();
        d3d9_trace_clear();
        return calls;
    }

    // Counts the calls that begin with the name, whatever text follows it; a longer call name with
    // the same beginning counts too.
    static int count(const std::vector<std::string>& calls, const char* name)
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call.rfind(name, 0) == 0;
        return n;
    }
};

TEST_F(EndMessageScene, GameOverDrawsOnlyFlyersAndText)
{
    make_enemy_types();
    end_message_setup(ui_text(END_GAME_OVER_TEXT), 0);
    // The flyers gathered far ahead, clear of the corners.
    for (EndFlyer& flyer : g_end_flyers) {
        flyer.position = {0.0f, 0.0f, 45.0f};
        flyer.velocity = {};
    }
    const std::vector<std::string> calls = traced_frame(0);
    EXPECT_EQ(count(calls, "SetRenderTarget"), 0);
    // Kept as the base for the second scene, which must draw at least this much and its own
    // additions.
    const int draws = count(calls, "DrawIndexedPrimitive");
    EXPECT_GT(draws, 0);
    // Corners keep the colour they held: no sky, no bloom.
    const std::vector<uint32_t> pixels = screen();
    // The top left, top right and bottom left corners; the bottom right one is not looked at.
    for (int corner : {0, PRESENTATION_WIDTH - 1, (PRESENTATION_HEIGHT - 1) * PRESENTATION_WIDTH})
        EXPECT_EQ(pixels[corner], 0u) << corner;

    // The all-levels-done scene adds the bloom's target switches, the 2 x 192
    // orbit triangles, six discs and the streaks.
    end_message_setup(ui_text(END_ALL_DONE_TEXT), 1);
    // The setup above placed the flyers anew, so they are gathered again; the two scenes' draw
    // counts are then comparable.
    for (EndFlyer& flyer : g_end_flyers) {
        flyer.position = {0.0f, 0.0f, 45.0f};
        flyer.velocity = {};
    }
    const std::vector<std::string> full_calls = traced_frame(1);
    EXPECT_GE(count(full_calls, "SetRenderTarget"), 3);
    // With 192 orbit points this asks for 384 + 6 + 1 = 391 draws beyond the game-over scene. The
    // last 1 stands for the streaks, whose exact number is left open.
    EXPECT_GE(count(full_calls, "DrawIndexedPrimitive"), draws + 2 * END_ORBIT_COUNT + 6 + 1);
    // Its sky, of colour (0, 0.01, 0.04), stays dark around the glows: a
    // large part of the frame is dark, and the corners the game-over scene
    // leaves black, away from the glows, the orbits and the text, show the
    // sky's deep blue under the bloom's haze.
    const std::vector<uint32_t> full_pixels = screen();
    const auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    const auto brightest = [&](uint32_t pixel) {
        return std::max({channel(pixel, 16), channel(pixel, 8), channel(pixel, 0)});
    };
    const auto dark = std::count_if(full_pixels.begin(), full_pixels.end(),
                                    [&](uint32_t pixel) { return brightest(pixel) <= 48; });
    EXPECT_GT(dark, PRESENTATION_WIDTH * PRESENTATION_HEIGHT / 3);
    // Each block has 24 x 24 = 576 pixels. The checks inside are assertions, so the first bad
    // pixel ends the test instead of filling the log.
    constexpr int BLOCK = 24;
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{PRESENTATION_WIDTH - BLOCK, 0},
                                    std::pair{0, PRESENTATION_HEIGHT - BLOCK}})
        for (int y = top; y < top + BLOCK; ++y)
            for (int x = left; x < left + BLOCK; ++x) {
                const uint32_t pixel = full_pixels[y * PRESENTATION_WIDTH + x];
                ASSERT_LE(brightest(pixel), 24) << x << "," << y << ": " << std::hex << pixel;
                // The sky's blue of 0.04 is about 10 of 255, so 8 leaves a little room below it,
                // and the limit of 24 above leaves room for the haze.
                ASSERT_GE(channel(pixel, 0), 8) << x << "," << y << ": " << std::hex << pixel;
                ASSERT_LE(channel(pixel, 16), channel(pixel, 0)) << x << "," << y << ": " << std::hex << pixel;
            }
}

TEST_F(EndMessageScene, NoEnemyTypesAndSingleFrameTypes)
{
    end_message_setup(ui_text(END_ALL_DONE_TEXT), 1);
    traced_frame(1);
    traced_frame(0);
    // With no types every flyer falls back to type 0, though no model stands behind it; both draws
    // above had to get through that.
    for (const EndFlyer& flyer : g_end_flyers)
        EXPECT_EQ(flyer.type, 0);

    end_message_free();
    make_enemy_types();
    end_message_setup(ui_text(END_ALL_DONE_TEXT), 1);
    // Types go round by index: with two types, flyer 3 gets 3 mod 2 = 1.
    EXPECT_EQ(g_end_flyers[3].type, 1);
    // Pulled near so that the second pass draws them too.
    for (int i = 0; i < END_FLYERS_DRAWN; ++i)
        g_end_flyers[i].position.z = 5.0f;
    traced_frame(1);
    traced_frame(0);

    end_message_free();
    // Once freed, the scene must leave the renderer with these clip planes and none of its four
    // textures.
    EXPECT_EQ(g_renderer.near_clip, 10.0f);
    EXPECT_EQ(g_renderer.far_clip, 100000.0f);
    for (int id : {END_PHONG_TEXTURE, END_WHITE_TEXTURE, END_LOGO_TEXTURE, END_CHROME_TEXTURE})
        EXPECT_FALSE(g_renderer.texture_exists(id)) << id;
}

TEST_F(EndMessageScene, SetupDrawsFlyersFromTheSeededSource)
{
    // Only the count is set, without models, as this test draws no frame.
    g_enemy_type_count = 3;
    game_rand_seed(5);
    end_message_setup(ui_text(END_GAME_OVER_TEXT), 0);
    // The same seed again replays the numbers the setup drew. The first three belong to flyer 0 in
    // the order z, y, x; another order in the setup would fail here.
    game_rand_seed(5);
    const int z = game_rand_mod(100);
    const int y = game_rand_mod(100);
    const int x = game_rand_mod(100);
    EXPECT_EQ(g_end_flyers[0].position.z, static_cast<float>(z));
    // A draw of 0 to 99 less 50 puts x and y between -50 and 49, while z keeps the draw as it is.
    EXPECT_EQ(g_end_flyers[0].position.y, static_cast<float>(y - 50));
    EXPECT_EQ(g_end_flyers[0].position.x, static_cast<float>(x - 50));
    EXPECT_EQ(g_end_flyers[5].type, 2);
    for (const EndFlyer& flyer : g_end_flyers) {
        EXPECT_GE(flyer.morph, 0.0f);
        EXPECT_LT(flyer.morph, 1.0f);
        EXPECT_EQ(flyer.morph_speed, 1.0f);
    }
    EXPECT_EQ(g_end_triangle.draw_vertex_count, 6);
    EXPECT_EQ(g_end_triangle.draw_index_count, 42);
    EXPECT_TRUE(g_renderer.texture_exists(END_PHONG_TEXTURE));
}

} // namespace
