// Effect meshes, drop-shadow maps and sparkles.
#include "game/effect_meshes.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/shadow_map.h"
#include "game/sparkles.h"
#include "tests/game/game_device_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the shapes and pictures behind the game's effects, first as plain data and then on a
// device. The geometry functions return positions, colours and triangles that are compared index
// by index, and shadow_map_make turns a 256 by 256 RGBA picture into a blurred shadow of the same
// size. The sparkle tests steer the random source to pin the scatter, then count traced draw
// calls. Meshes are globals, so the fixtures release them after each test.
constexpr float PI = 3.14159265358979f;

TEST(EffectGeometry, DiscsFanFromTheCentreWithTheRimFromAngleZero)
{
    Vec4 centre;
    centre.set(1.0f, 0.9f, 0.3f, 0.9f);
    const EffectGeometry g = disc_geometry(centre);
    ASSERT_EQ(g.positions.size(), 33u);
    ASSERT_EQ(g.triangles.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(g.triangles[i][0], 0);
        EXPECT_EQ(g.triangles[i][1], i + 1);
        // The rim is numbered from 1 because the centre is vertex 0. For i = 31 this gives 32 % 32
        // + 1 = 1, which closes the fan on the first rim vertex.
        EXPECT_EQ(g.triangles[i][2], (i + 1) % 32 + 1);
    }
    EXPECT_EQ(g.triangles[31][1], 32);
    EXPECT_EQ(g.triangles[31][2], 1);
    for (int i = 1; i <= 32; ++i) {
        const float a = (i - 1) * 11.25f * PI / 180.0f;
        EXPECT_NEAR(g.positions[i].x, std::cos(a), 1e-5f);
        EXPECT_NEAR(g.positions[i].y, std::sin(a), 1e-5f);
        EXPECT_EQ(g.positions[i].z, 0.0f);
        // The rim has zero alpha, so the disc fades out from the centre colour.
        EXPECT_EQ(g.colours[i].w, 0.0f);
    }
    EXPECT_EQ(g.colours[0].x, 1.0f);
    EXPECT_EQ(g.colours[0].y, 0.9f);
    EXPECT_EQ(g.colours[0].z, 0.3f);
    EXPECT_EQ(g.colours[0].w, 0.9f);
}

TEST(EffectGeometry, RingDrawsEveryQuadWithBothWindings)
{
    Vec4 white, clear;
    white.set(1, 1, 1, 1);
    // Vertices 0 to 31 are the inner circle and 32 to 63 the outer one, both starting at angle
    // zero. Steps of 11.25 degrees put 90 degrees at index 8 inside and 32 + 8 = 40 outside. Each
    // of the 32 segments takes four triangles, two for each winding, hence 128.
    const EffectGeometry g = ring_geometry(1.0f, 2.0f, white, clear);
    ASSERT_EQ(g.positions.size(), 64u);
    ASSERT_EQ(g.triangles.size(), 128u);
    EXPECT_NEAR(g.positions[8].y, 1.0f, 1e-5f);   // inner, 90 degrees
    EXPECT_NEAR(g.positions[40].y, 2.0f, 1e-5f);  // outer, 90 degrees
    EXPECT_EQ(g.colours[0].w, 1.0f);
    EXPECT_EQ(g.colours[32].w, 0.0f);
    // The last segment wraps round to vertices 0 and 32.
    const std::array<int, 3> last[4] = {{31, 32, 0}, {31, 63, 32}, {31, 0, 32}, {31, 32, 63}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(g.triangles[124 + k], last[k]);
    // Each directed triangle has its reverse among the four of its segment.
    for (int e = 0; e < 32; ++e) {
        const auto& a = g.triangles[4 * e];
        const auto& b = g.triangles[4 * e + 2];
        // Triangles 0 and 2 of a segment share their first vertex and swap the other two, which
        // reverses the winding: {31, 32, 0} against {31, 0, 32}. One of the two therefore faces
        // the viewer from either side.
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[2]);
        EXPECT_EQ(a[2], b[1]);
    }
}

TEST(EffectGeometry, SparkleIsFourTrianglesRoundTheCentre)
{
    const EffectGeometry g = sparkle_geometry();
    ASSERT_EQ(g.positions.size(), 5u);
    ASSERT_EQ(g.triangles.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        // The centre sits in the middle of each triple. For j = 0 it is {2, 0, 1}, and for j = 3
        // the remainder wraps to {1, 0, 4}.
        const std::array<int, 3> expected = {(j + 1) % 4 + 1, 0, j + 1};
        EXPECT_EQ(g.triangles[j], expected);
    }
    EXPECT_NEAR(g.positions[2].y, 1.0f, 1e-6f);
    EXPECT_NEAR(g.positions[3].x, -1.0f, 1e-6f);
    EXPECT_EQ(g.colours[0].w, 1.0f);
    EXPECT_EQ(g.colours[1].w, 0.0f);
}

// Builds a 256 by 256 RGBA picture, row by row, whose alpha comes from the callback. The callback
// is a plain function pointer, so the lambdas passed in cannot capture anything. The colour bytes
// are non-zero on purpose: the shadow must come out black whatever the source colour.
std::vector<uint8_t> picture_with_alpha(uint8_t (*alpha)(int x, int y))
{
    std::vector<uint8_t> p(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* px = &p[4 * (y * 256 + x)];
            px[0] = 200;
            px[1] = 100;
            px[2] = 50;
            px[3] = alpha(x, y);
        }
    return p;
}

uint8_t shadow_alpha(const std::vector<uint8_t>& s, int x, int y)
{
    return s[4 * (y * 256 + x) + 3];
}

TEST(ShadowMap, OpaquePictureDarkensToTheMiddleAndFadesAtTheBorder)
{
    const std::vector<uint8_t> source = picture_with_alpha([](int, int) -> uint8_t { return 255; });
    const std::vector<uint8_t> s = shadow_map_make(source.data());
    // 256 * 256 pixels of 4 bytes each make 262144.
    ASSERT_EQ(s.size(), 262144u);
    EXPECT_EQ(shadow_alpha(s, 128, 128), 190);
    // Column 40 already has the full 190, so the fade at the border is narrower than 40 pixels.
    EXPECT_EQ(shadow_alpha(s, 40, 128), 190);
    EXPECT_LT(shadow_alpha(s, 0, 128), 190);
    EXPECT_LT(shadow_alpha(s, 128, 255), 190);
    EXPECT_LT(shadow_alpha(s, 5, 5), shadow_alpha(s, 15, 15));
    for (size_t i = 0; i < s.size(); i += 4) {
        // The OR of the three colour bytes is zero only when each of them is zero.
        ASSERT_EQ(s[i] | s[i + 1] | s[i + 2], 0);
        ASSERT_LE(s[i + 3], 190);
    }
}

TEST(ShadowMap, ClearPictureStaysClear)
{
    const std::vector<uint8_t> source = picture_with_alpha([](int, int) -> uint8_t { return 0; });
    const std::vector<uint8_t> s = shadow_map_make(source.data());
    for (uint8_t byte : s)
        ASSERT_EQ(byte, 0);
}

TEST(ShadowMap, PictureSymmetricAboutItsCentreGivesASymmetricShadow)
{
    // A square of opaque pixels 100..155 on both axes, mirrored by x -> 255 - x.
    const std::vector<uint8_t> source = picture_with_alpha(
        [](int x, int y) -> uint8_t { return (x >= 100 && x <= 155 && y >= 60 && y <= 195) ? 255 : 0; });
    const std::vector<uint8_t> s = shadow_map_make(source.data());
    for (int y = 0; y < 256; y += 3)
        for (int x = 0; x < 256; x += 5) {
            // The opaque block covers x 100 to 155 and y 60 to 195. Since 100 + 155 and 60 + 195
            // are both 255, it maps onto itself under both mirrors, and the shadow must too. A
            // blur window that leaned to one side by a pixel would break the equality.
            ASSERT_EQ(shadow_alpha(s, x, y), shadow_alpha(s, 255 - x, y)) << x << "," << y;
            ASSERT_EQ(shadow_alpha(s, x, y), shadow_alpha(s, x, 255 - y)) << x << "," << y;
        }
    EXPECT_GT(shadow_alpha(s, 127, 127), 0);
    // Column 98 is two pixels outside the block, so its alpha can come only from the blur.
    EXPECT_GT(shadow_alpha(s, 98, 127), 0);  // the blur spreads past the edge
}

int s_script[3];
int s_script_at = 0;
// Random source that repeats the three scripted values. s_script_at is never wrapped, so it also
// counts the draws made.
int scripted() { return s_script[s_script_at++ % 3]; }

class Sparkles : public ::testing::Test {
protected:
    void SetUp() override { game_state_reset_all(); }
    void TearDown() override
    {
        // The source is global, so the scripted one is taken out before another test draws
        // numbers.
        game_rand_set_source(nullptr);
        g_sparkle_mesh.release();
    }
};

TEST_F(Sparkles, ScatterDrawsZThenYThenX)
{
    s_script[0] = 0;
    s_script[1] = 999;
    s_script[2] = 500;
    s_script_at = 0;
    game_rand_set_source(scripted);
    sparkles_init();
    // The first draw, 0, lands in z as its lower end, -3. The next, 999, gives y = 999 * 0.002 - 1
    // = 0.998, and 500 gives x = 500 * 0.002 - 1 = 0. Another order of draws would put these
    // values in other fields.
    EXPECT_FLOAT_EQ(g_sparkles[0].z, -3.0f);
    EXPECT_FLOAT_EQ(g_sparkles[0].y, 0.998f);
    EXPECT_FLOAT_EQ(g_sparkles[0].x, 0.0f);
    // Three draws for each sparkle, so 600 draws mean 200 sparkles and no extra use of the
    // generator.
    EXPECT_EQ(s_script_at, 600);
}

TEST_F(Sparkles, SameSeedScattersTheSameField)
{
    game_rand_seed(7);
    sparkles_init();
    std::vector<float> first;
    for (const Vec3& s : g_sparkles)
        first.insert(first.end(), {s.x, s.y, s.z});
    const uint32_t state = game_rand_state();
    game_rand_seed(7);
    sparkles_init();
    for (int i = 0; i < SPARKLE_COUNT; ++i) {
        EXPECT_EQ(g_sparkles[i].x, first[3 * i]);
        EXPECT_EQ(g_sparkles[i].z, first[3 * i + 2]);
    }
    // An equal end state shows that both scatters used the same number of draws, so whatever draws
    // next also repeats.
    EXPECT_EQ(game_rand_state(), state);
}

class SparklesOnDevice : public GameDeviceFixture {
protected:
    void TearDown() override
    {
        // The buffers belong to the device, so they are released before the base class takes it
        // down.
        g_sparkle_mesh.release();
        g_shadow_disc.release();
        g_glow_disc.release();
        g_ring_mesh.release();
        GameDeviceFixture::TearDown();
    }
};

TEST_F(SparklesOnDevice, PassedSparkleRestartsFarAndDarkAndEverySparkleIsDrawn)
{
    game_state_reset_all();
    sparkles_init();
    g_sparkles[0].z = -2.4f;
    g_sparkles[1].z = 1.5f;
    g_renderer.begin_frame();
    // Cleared after begin_frame and read before end_frame, so that only the calls of sparkles_draw
    // are counted.
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    sparkles_draw(1.0f);
    const int draws = trace_count("DrawIndexedPrimitive");
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    // A sparkle that has gone past the viewer is set to exactly 3, while one still ahead moves
    // 0.015 nearer at factor 1.
    EXPECT_EQ(g_sparkles[0].z, 3.0f);
    EXPECT_FLOAT_EQ(g_sparkles[1].z, 1.5f - 0.015f);
    EXPECT_EQ(draws, SPARKLE_COUNT);
}

TEST_F(SparklesOnDevice, StandStillAtFactorZeroAndStillDraw)
{
    game_state_reset_all();
    sparkles_init();
    // Lifts every z to at least 0.1, so no sparkle counts as passed and restarts, which would
    // change z even at factor 0.
    for (Vec3& s : g_sparkles)
        s.z = std::fabs(s.z) + 0.1f;
    std::vector<Vec3> before(g_sparkles, g_sparkles + SPARKLE_COUNT);
    g_renderer.begin_frame();
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    sparkles_draw(0.0f);
    const int draws = trace_count("DrawIndexedPrimitive");
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    for (int i = 0; i < SPARKLE_COUNT; ++i)
        EXPECT_EQ(g_sparkles[i].z, before[i].z);
    EXPECT_EQ(draws, SPARKLE_COUNT);
}

TEST_F(SparklesOnDevice, EffectMeshesFillTheirContainersAndTheRingKeepsItsTriangles)
{
    effect_meshes_build();
    EXPECT_EQ(g_shadow_disc.vertex_capacity, 33);
    // 32 triangles of 3 indices make 96; the ring's 128 make 384.
    EXPECT_EQ(g_shadow_disc.index_capacity, 96);
    EXPECT_EQ(g_glow_disc.vertex_capacity, 33);
    EXPECT_EQ(g_ring_mesh.vertex_capacity, 64);
    EXPECT_EQ(g_ring_mesh.index_capacity, 384);
    EXPECT_EQ(g_ring_mesh.flags, 3);
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    effect_ring_build(1, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    // One buffer lock: the vertices; the index buffer is not touched.
    const int locks = trace_count("Lock") - trace_count("LockRect");
    d3d9_trace_enable(false);
    // The name LockRect contains Lock, so those calls are subtracted to leave the buffer locks. A
    // second lock would mean that the ring's indices were written again, although only its
    // positions and colours change.
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(g_ring_mesh.index_capacity, 384);
}

} // namespace
