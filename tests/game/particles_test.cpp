/*
 * Checks the particle pool and the drawing of its kinds. The pool is a packed array: slots below
 * g_particle_count are live, adding appends and removing fills the gap from the end. Drawing is
 * judged by the recorded Direct3D calls, not by pixels, and particles_draw also writes to the
 * pool, because a shot of kind 4 in view leaves a particle of kind 7 behind.
 */
#include "game/particles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_state.h"
#include "tests/game/play_device_fixture.h"
#include "tests/game/game_test_support.h"

namespace {

using ParticlePool = GameTest;

TEST_F(ParticlePool, AddsUpToCapacityAndKindsStoreTheirFields)
{
    particle_add_kind2(2.0f, 0.5f, 1.0f, 0.01f, -0.03f);
    // The expected values equal x + y and vx + vy: 0.5 + 1.0 = 1.5 and 0.01 - 0.03 = -0.02.
    EXPECT_FLOAT_EQ(g_particles[0].z, 1.5f);
    EXPECT_FLOAT_EQ(g_particles[0].vz, -0.02f);
    particle_add_kind4(3.0f, 0.1f, 0.2f, 0.0f, 0.01f);
    EXPECT_EQ(g_particles[1].kind, 4);
    // Kind 4 stores half the size it is given: 3.0 becomes 1.5.
    EXPECT_FLOAT_EQ(g_particles[1].size, 1.5f);
    while (g_particle_count < PARTICLE_CAPACITY) particle_add_kind0(1.0f, 0.0f, 0.0f);
    // With the pool full the add is dropped, and the last slot keeps kind 0.
    particle_add_kind7(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(g_particle_count, PARTICLE_CAPACITY);
    EXPECT_EQ(g_particles[PARTICLE_CAPACITY - 1].kind, 0);
}

TEST_F(ParticlePool, RemoveMovesTheLastIntoTheSlot)
{
    particle_add_kind0(1.0f, 0.0f, 0.0f);
    particle_add_kind1(1.0f, 0.1f, 0.0f);
    particle_add_kind6(1.0f, 0.2f, 0.0f);
    particle_remove(0);
    ASSERT_EQ(g_particle_count, 2);
    EXPECT_EQ(g_particles[0].kind, 6);
    EXPECT_FLOAT_EQ(g_particles[0].x, 0.2f);
    // Index 2 now equals the count and -1 is below the range, so neither call removes a particle.
    particle_remove(2);
    particle_remove(-1);
    EXPECT_EQ(g_particle_count, 2);
}

TEST_F(ParticlePool, LookByKind)
{
    struct Case {
        int kind;
        float size;
        int texture;
        float r, g, b, alpha;
    };
    // Kinds 0, 2 and 3 are as bright as their size, while kind 1 at size 3 gives 1.0. Both rows of
    // kind 5 fit 1 - size / 5: 0.8 at size 1 and 0 at size 5.
    const Case cases[] = {
        {6, 2.0f, 63, 0.5f, 1.0f, 1.0f, 1.0f}, {5, 5.0f, 64, 0.0f, 0.0f, 0.0f, 0.0f},
        {5, 1.0f, 64, 0.8f, 0.8f, 0.8f, 0.8f}, {0, 0.5f, 62, 0.5f, 0.5f, 0.5f, 0.5f},
        {1, 3.0f, 62, 1.0f, 1.0f, 1.0f, 1.0f}, {2, 0.4f, 63, 0.4f, 0.4f, 0.4f, 0.4f},
        {3, 0.7f, 102, 0.7f, 0.7f, 0.7f, 0.7f}, {4, 0.2f, 299, 1.0f, 1.0f, 1.0f, 1.0f},
        {7, 0.2f, 299, 1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Particle p{};
        p.kind = c.kind;
        p.size = c.size;
        // -1 occurs in no row, so a look that left alpha unset would fail.
        float alpha = -1.0f;
        const SpriteQuad q = particle_look(p, &alpha);
        EXPECT_EQ(q.texture_id, c.texture) << c.kind;
        EXPECT_NEAR(q.r, c.r, 1e-6f) << c.kind;
        EXPECT_NEAR(q.g, c.g, 1e-6f) << c.kind;
        EXPECT_NEAR(q.b, c.b, 1e-6f) << c.kind;
        EXPECT_NEAR(alpha, c.alpha, 1e-6f) << c.kind;
        EXPECT_EQ(q.u_left, 0.0f);
        EXPECT_EQ(q.v_bottom, 1.0f);
    }
}

class ParticleDrawing : public PlayDeviceFixture {
protected:
    void SetUp() override
    {
        PlayDeviceFixture::SetUp();
        // Has to follow the base SetUp, which resets the game state. The camera at 1.0 puts the
        // top limit at 1.0 - 0.1 = 0.9.
        g_camera_y = 1.0f;
    }

    static int draws()
    {
        const auto& calls = d3d9_trace_calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const std::string& c) { return c.rfind("Draw", 0) == 0; }));
    }

    int draws_of(void (*pass)())
    {
        d3d9_trace_clear();
        d3d9_trace_enable(true);
        g_renderer.begin_frame();
        pass();
        // Inside the traced span, so that draws issued only at the end of the frame count too.
        g_renderer.end_frame();
        d3d9_trace_enable(false);
        return draws();
    }
};

TEST_F(ParticleDrawing, ShotsInViewLeaveOneTrailPerDrawnFrame)
{
    particle_add_kind4(3.0f, 0.5f, 0.9f, 0.0f, 0.0f);   // at the top limit 0.9: not drawn
    particle_add_kind4(3.0f, 0.5f, 0.95f, 0.0f, 0.0f);  // in view
    const int drawn = draws_of(particles_draw);
    ASSERT_EQ(g_particle_count, 3);
    EXPECT_EQ(g_particles[2].kind, 7);
    EXPECT_FLOAT_EQ(g_particles[2].size, 1.0f);
    EXPECT_FLOAT_EQ(g_particles[2].y, 0.95f);
    EXPECT_EQ(drawn, 2);  // the shot and its new trail

    g_view2d.perspective = 1;  // the limit rises by 1.0 in 3D: both shots drawn
    particles_clear();
    particle_add_kind4(3.0f, 0.5f, 0.9f, 0.0f, 0.0f);
    particle_add_kind4(3.0f, 0.5f, -0.2f, 0.0f, 0.0f);
    draws_of(particles_draw);
    // Two shots and one trail: y 0.9 is past the raised limit of 0.9 - 1.0 = -0.1, while -0.2 is
    // still above it.
    EXPECT_EQ(g_particle_count, 3);
}

TEST_F(ParticleDrawing, HalosOnlyForSparksInView)
{
    particle_add_kind2(1.0f, 0.5f, 0.95f, 0.0f, 0.0f);
    particle_add_kind2(1.0f, 0.5f, 0.85f, 0.0f, 0.0f);
    particle_add_kind0(1.0f, 0.5f, 0.95f);
    particle_add_kind3(1.0f, 0.5f, 0.95f, 0.0f, 0.0f);
    // Only the first spark counts: 0.85 is above the limit of 0.9, and kinds 0 and 3 have no halo.
    EXPECT_EQ(draws_of(particle_halos_draw), 1);
}

} // namespace
