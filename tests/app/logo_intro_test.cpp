// The logo intro on a real device, driven by the manual clock: its timeline,
// its glow disc and stars, what it draws, and what it leaves after it is freed.
#include "tests/app/presentation_fixture.h"

#include <cmath>

#include "app/logo_intro.h"
#include "engine/core/frame_timer.h"

namespace {

// Each logo picture is one flat colour in its own channel (red, green, blue, then white for the
// light), so the channel that dominates a drawn pixel tells which picture it came from.
class LogoIntro : public PresentationFixture {
protected:
    void SetUp() override
    {
        PresentationFixture::SetUp();
        write_colour_picture(fixture_path("data/gfx/logo/env.png"), 255, 0, 0);
        write_colour_picture(fixture_path("data/gfx/logo/env1.png"), 0, 255, 0);
        write_colour_picture(fixture_path("data/gfx/logo/env2.png"), 0, 0, 255);
        write_colour_picture(fixture_path("data/gfx/logo/light.png"), 255, 255, 255);
    }

    // One intro call after `frames` frames of 17 ms.
    static bool frame_after(int frames)
    {
        // The whole span goes on the clock before a single call, so frame_after(250) is one long
        // frame of 4250 ms and not 250 calls.
        win_timer_advance(static_cast<int64_t>(frames) * PRESENTATION_FRAME_NS);
        return logo_intro_frame();
    }
};

TEST_F(LogoIntro, TimelineAtSteadyFrames)
{
    // Without a device the frames advance the timeline and draw nothing.
    g_logo_angle = 720.0f;
    g_logo_fade = 1.0f;
    g_logo_closing = 256.0f;
    // The timer is reset once the starting values are in place, so that the first call measures
    // just the 17 ms added for it.
    timer_reset();
    int turn_end = 0;
    int closing_end = 0;
    int first_true = 0;
    // The bound of 420 ends the loop should the intro fail to finish; the expected last call is
    // 417.
    for (int call = 1; call <= 420 && !first_true; ++call) {
        const bool ended = frame_after(1);
        if (!turn_end && g_logo_angle <= 0.0f)
            turn_end = call;
        if (!closing_end && turn_end && g_logo_closing <= 0.0f)
            closing_end = call;
        // The call that ends the turn leaves the closing at its full 256, so the two phases do not
        // share a frame.
        if (turn_end == call) {
            EXPECT_EQ(g_logo_closing, 256.0f);
        }
        if (ended)
            first_true = call;
    }
    // The turn takes 288 x 17 = 4896 ms. The closing then falls from 256 to 0 in 416 - 288 = 128
    // calls, 2 per call, and the end is reported one call after it reaches 0.
    EXPECT_EQ(turn_end, 288);
    EXPECT_EQ(closing_end, 416);
    EXPECT_EQ(first_true, 417);
}

TEST_F(LogoIntro, OneLongFrameEndsTheTurn)
{
    g_logo_angle = 720.0f;
    g_logo_fade = 1.0f;
    g_logo_closing = 256.0f;
    timer_reset();
    frame_after(250);
    // 4250 ms is still inside the turn of 4896 ms; one more second overshoots its end by 354 ms.
    // That surplus is not spent on the closing, which starts with the next call.
    win_timer_advance(1000000000);
    EXPECT_FALSE(logo_intro_frame());
    EXPECT_EQ(g_logo_angle, 0.0f);
    EXPECT_EQ(g_logo_fade, 0.0f);
    // Angle and fade stop exactly at 0, but the camera is carried past -3.1, the place where
    // steady frames leave it.
    EXPECT_LT(g_logo_eye.z, -3.1f);
    EXPECT_EQ(g_logo_closing, 256.0f);
    frame_after(1);
    EXPECT_LT(g_logo_closing, 256.0f);
}

TEST_F(LogoIntro, ClosingTheWindowEndsTheIntroAndKeepsTheQuit)
{
    g_logo_angle = 720.0f;
    g_logo_closing = 256.0f;
    timer_reset();
    PostQuitMessage(0);
    EXPECT_TRUE(frame_after(1));
    MSG msg;
    // The intro must end on the quit yet leave it queued for the caller. PM_REMOVE also takes it
    // out here, so that it cannot end the intro in a later test.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(LogoIntro, StarsDriftAndFade)
{
    game_rand_seed(3);
    logo_stars_init();
    // Seeding again with 3 replays the numbers that logo_stars_init drew, which must be taken in
    // the order z, y, x to match.
    game_rand_seed(3);
    for (int i = 0; i < 3; ++i) {
        const int z = game_rand_mod(1000);
        const int y = game_rand_mod(1000);
        const int x = game_rand_mod(1000);
        EXPECT_FLOAT_EQ(g_logo_stars[i].z, (z - 500) * 0.006f);
        EXPECT_FLOAT_EQ(g_logo_stars[i].y, (y - 500) * 0.006f);
        EXPECT_FLOAT_EQ(g_logo_stars[i].x, (x - 500) * 0.006f);
    }
    for (const Vec3& star : g_logo_stars) {
        // A draw of 0 gives -500 x 0.006 = -3.0 and a draw of 999 gives 499 x 0.006 = 2.994; the
        // upper bound leaves a little room for float rounding.
        EXPECT_GE(star.z, -3.0f);
        EXPECT_LE(star.z, 2.9941f);
    }
}

TEST_F(LogoIntro, GlowDisc)
{
    make_device();
    logo_ring_build();
    VertexBufferContainer& disc = g_logo_glow_disc;
    // One centre vertex and 32 on the rim make 33; 32 triangles of three indices make 96.
    ASSERT_EQ(disc.draw_vertex_count, 33);
    ASSERT_EQ(disc.draw_index_count, 96);
    disc.lock_vertices();
    disc.lock_indices();
    const std::vector<uint8_t> before(disc.locked_vertices, disc.locked_vertices + 33 * disc.stride);
    const uint32_t* indices = static_cast<const uint32_t*>(disc.locked_indices);
    const uint16_t* short_indices = static_cast<const uint16_t*>(disc.locked_indices);
    for (int t = 0; t < 32; ++t) {
        // Triangle 0 is {2, 0, 1}; the modulo closes the fan, so triangle 31 is {1, 0, 32} and
        // does not reach for a vertex 33.
        const int expected[3] = {(t + 1) % 32 + 1, 0, t + 1};
        for (int c = 0; c < 3; ++c) {
            const int index = disc.index_bytes == 2 ? short_indices[3 * t + c] : static_cast<int>(indices[3 * t + c]);
            EXPECT_EQ(index, expected[c]) << "triangle " << t;
        }
    }
    auto position = [&](int v) {
        float p[3];
        std::memcpy(p, disc.locked_vertices + v * disc.stride, sizeof p);
        return Vec3{p[0], p[1], p[2]};
    };
    EXPECT_EQ(position(0).length(), 0.0f);
    for (int k = 1; k <= 32; ++k) {
        // Rim vertices are 11.25 degrees apart, starting at (1, 0) for k = 1, so k = 9 stands at
        // (0, 1).
        const float angle = (k - 1) * 2.0f * 3.14159265f / 32.0f;
        EXPECT_NEAR(position(k).x, std::cos(angle), 1e-6f);
        EXPECT_NEAR(position(k).y, std::sin(angle), 1e-6f);
    }
    // Recolouring vertex 0 must change the centre alone: the bytes of the 32 rim vertices are
    // compared with the copy taken before.
    disc.set_color4(0, 0.5f, 0.25f, 0.0f, 1.0f);
    EXPECT_NE(std::memcmp(before.data(), disc.locked_vertices, disc.stride), 0);
    EXPECT_EQ(std::memcmp(before.data() + disc.stride, disc.locked_vertices + disc.stride, 32 * disc.stride), 0);
    disc.unlock_indices();
    disc.unlock_vertices();
    disc.release();
}

TEST_F(LogoIntro, FramesFromBuildToFree)
{
    make_device();
    const int containers_before = container_count();
    logo_intro_build();
    ASSERT_NE(g_logo_tube_mesh, nullptr);
    for (int id : g_logo_env_textures)
        EXPECT_TRUE(g_renderer.texture_exists(id)) << id;
    // The turn ends on the 288th frame: the camera then stands at z -3.1.
    frame_after(287);
    EXPECT_FALSE(frame_after(1));
    EXPECT_EQ(g_logo_angle, 0.0f);
    // The pentagon's lowest corner, environment-mapped with the green picture:
    // 0.645 below the centre at 3.1 from a projection distance of 600, drawn
    // 125 pixels above the centre since the view turns y downwards.
    const uint32_t corner = screen()[177 * 800 + 400];
    // Row 177 is two rows from the corner at 300 - 125 = 175, towards the centre. Green is bits 8
    // to 15 and red bits 16 to 23.
    EXPECT_GT((corner >> 8) & 0xFF, 40u) << std::hex << corner;
    EXPECT_LT((corner >> 16) & 0xFF, (corner >> 8) & 0xFF) << std::hex << corner;
    const double turned = mean_brightness();
    EXPECT_GT(turned, 0.0);
    // Halfway through the closing the veil is half opaque.
    EXPECT_FALSE(frame_after(64));
    // 64 frames take the closing from 256 to 128. The next 64 bring it to 0, where the screen is
    // fully black, and one more call reports the end.
    EXPECT_NEAR(mean_brightness(), turned * 0.5, turned * 0.1);
    EXPECT_FALSE(frame_after(64));
    EXPECT_EQ(mean_brightness(), 0.0);
    EXPECT_TRUE(frame_after(1));
    EXPECT_EQ(mean_brightness(), 0.0);

    // The ids are copied before the free, so that the check below still asks for the old textures
    // if the globals are reset.
    const int textures[4] = {g_logo_env_textures[0], g_logo_env_textures[1], g_logo_env_textures[2],
                             g_logo_light_texture};
    logo_intro_free();
    for (int id : textures)
        EXPECT_FALSE(g_renderer.texture_exists(id));
    EXPECT_EQ(container_count(), containers_before);
    EXPECT_EQ(g_logo_tube_mesh, nullptr);
    EXPECT_EQ(g_logo_tube_parts[0].vertices, nullptr);
    // Strokes are appended to a global list, so the test empties it for the next one.
    g_logo_strokes.clear();
}

TEST_F(LogoIntro, MissingPicturesMakeNoTextures)
{
    // This also deletes the pictures that SetUp wrote, so it has to come before the build.
    std::filesystem::remove_all(folder + "/data");
    make_device();
    logo_intro_build();
    for (int id : g_logo_env_textures)
        EXPECT_EQ(id, TEXTURE_NONE);
    EXPECT_EQ(g_logo_light_texture, TEXTURE_NONE);
    EXPECT_FALSE(frame_after(1));
    logo_intro_free();
    g_logo_strokes.clear();
}

} // namespace
