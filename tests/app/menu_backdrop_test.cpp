// The menu backdrop: the tile alpha and blur over plain pictures, the tile map
// of background set 5, the glow textures, and the light show on a device.
#include "tests/app/presentation_fixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "app/menu_backdrop.h"
#include "engine/texture_manager.h"
#include "engine/view_2d.h"
#include "game/front_end_values.h"
#include "game/settings.h"
#include "game/main_description.h"
#include "sound/music_player.h"

namespace {

// Runs the alpha pass on a black, fully clear 64 x 64 picture and returns the fourth byte of the
// texel, its alpha.
uint8_t tile_alpha_at(int x, int y)
{
    std::vector<uint8_t> rgba(64 * 64 * 4, 0);
    backdrop_tile_alpha(rgba.data(), 64, 64);
    return rgba[(y * 64 + x) * 4 + 3];
}

// Alpha is 255 - v, and past half the radius v is divided by three. That is the step: 255 - 165 =
// 90 just inside, 255 - 164 / 3 = about 200 just outside.
TEST(BackdropTiles, AlphaClearAtTheCentreWithAStepAtHalfTheRadius)
{
    EXPECT_EQ(tile_alpha_at(32, 32), 0);
    // Distance 22.56 of a 90.5 diagonal: d 0.4985, g 0.5015, v 165.
    EXPECT_EQ(tile_alpha_at(32 + 22, 32 + 5), 90);
    // Distance 22.83: just past half, v 164 / 3.
    EXPECT_NEAR(tile_alpha_at(32 + 20, 32 + 11), 200, 2);
    // The corner is the farthest texel, 45.25 from the centre, and even there the alpha stops at
    // 230.
    EXPECT_EQ(tile_alpha_at(0, 0), 230);
}

TEST(BackdropTiles, AlphaKeepsColoursAndSurvivesOddSizes)
{
    std::vector<uint8_t> rgba(3 * 5 * 4, 77);
    backdrop_tile_alpha(rgba.data(), 3, 5);
    for (size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3) {
            EXPECT_EQ(rgba[i], 77);
        }
    // A null picture of size 0 x 0 must be left alone by both functions.
    backdrop_tile_alpha(nullptr, 0, 0);
    backdrop_blur_alpha(nullptr, 0, 0);
    // A single texel has no neighbours to mix with, so its alpha stays 200.
    std::vector<uint8_t> one = {1, 2, 3, 200};
    backdrop_blur_alpha(one.data(), 1, 1);
    EXPECT_EQ(one[3], 200);
}

TEST(BackdropTiles, OneBlurPassByHand)
{
    const int before[4][4] = {{11, 48, 85, 122}, {64, 101, 138, 175}, {223, 4, 41, 78}, {232, 13, 50, 87}};
    // Inside: the mean of the texel, its right, lower and lower-right
    // neighbours, e.g. (11 + 48 + 64 + 101) / 4 = 56. Bottom row (0, 3): the
    // lower pair keeps what (0, 2) used, (232 + 13 + 232 + 13) / 4 = 122. Right
    // column (3, 0): right and lower-right keep 87 from (2, 3), lower is 175,
    // (122 + 87 + 175 + 87) / 4 = 117.
    const int after[4][4] = {{56, 93, 130, 117}, {98, 71, 108, 106}, {118, 27, 64, 84}, {122, 31, 68, 87}};
    std::vector<uint8_t> rgba(4 * 4 * 4, 9);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rgba[(y * 4 + x) * 4 + 3] = static_cast<uint8_t>(before[y][x]);
    // Inside texels are averaged from the input values, not from results already blurred: (1, 1)
    // is (101 + 138 + 4 + 41) / 4 = 71.
    backdrop_blur_alpha(rgba.data(), 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rgba[(y * 4 + x) * 4 + 3], after[y][x]) << x << ", " << y;
    EXPECT_EQ(rgba[0], 9);
}

// Sets the glow setting, the music meters and the light show's state to known values, since they
// are globals that drawing changes and that would carry over from one test to the next.
class Backdrop : public PresentationFixture {
protected:
    void SetUp() override
    {
        PresentationFixture::SetUp();
        std::free(g_background_prefix);
        // The prefix is a heap string owned by the global, hence the free before it and the strdup
        // here. With the set number and .txt added it names the file that write_set writes.
        g_background_prefix = strdup("data/scripts/fond");
        g_setting_glow = 1;
        g_music_level_meter = 0;
        g_music_meter_left = 0;
        g_music_meter_right = 0;
        g_glow_state = BackdropGlowState();
    }

    void TearDown() override
    {
        backdrop_tiles_free();
        backdrop_glow_free();
        std::free(g_background_prefix);
        // The next SetUp frees this pointer again; null makes that harmless, where the old address
        // would be freed twice.
        g_background_prefix = nullptr;
        g_setting_glow = 1;
        g_music_level_meter = 0;
        PresentationFixture::TearDown();
    }

    // Background set 5 naming the given pictures, in CR LF.
    void write_set(const std::vector<std::string>& pictures)
    {
        // Binary mode keeps the CR LF pairs exactly as written. The count line follows the list,
        // so an empty list gives a valid set with NBRE=0.
        std::ofstream out(fixture_path("data/scripts/fond5.txt"), std::ios::binary);
        out << "FOND\r\n{\r\nNBRE=" << pictures.size() << "\r\n";
        for (size_t k = 0; k < pictures.size(); ++k)
            out << "TEXTURE:" << k << "\r\n{\r\nFICHIER=\"" << pictures[k] << "\"\r\n}\r\n";
        out << "}\r\n";
    }

    // Reads a square texture of 32-bit texels, row after row. A missing texture or a failed lock
    // gives an empty vector, so callers check the size before they index it.
    static std::vector<uint32_t> texels(int id, int size)
    {
        std::vector<uint32_t> out;
        TextureRecord* record = g_renderer.main_textures->get(id);
        if (!record || !record->texture())
            return out;
        D3DLOCKED_RECT locked = {};
        if (FAILED(record->texture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return out;
        // Rows are Pitch bytes apart, which can be more than size x 4, so the row address is
        // worked out in bytes before the cast.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                y * locked.Pitch)[x]);
        record->texture()->UnlockRect(0);
        return out;
    }

    // Draws one whole frame, with the clock moved on first so that the drawing sees 17 ms of
    // elapsed time.
    static void frame(void (*draw)())
    {
        win_timer_advance(PRESENTATION_FRAME_NS);
        ASSERT_TRUE(g_renderer.begin_frame());
        draw();
        g_renderer.end_frame();
    }
};

TEST_F(Backdrop, TileMapFromTheSeededSource)
{
    make_device();
    for (const char* name : {"a", "b", "c"})
        write_colour_picture(fixture_path(std::string("data/gfx/fonds/") + name + ".png"), 200, 100, 50);
    write_set({"data/gfx/fonds/a.png", "data/gfx/fonds/b.png", "data/gfx/fonds/c.png"});
    // The marker -7 is no texture id, so it shows which columns the build leaves untouched.
    for (auto& row : g_backdrop_tile_map)
        for (int& id : row)
            id = -7;
    game_rand_seed(11);
    backdrop_tiles_build();
    ASSERT_EQ(g_backdrop_tile_count, 3);
    game_rand_seed(11);
    for (auto& row : g_backdrop_tile_map) {
        // The map is filled row by row with one random number per cell, giving ids 400 to 402 for
        // three tiles. The columns from BACKDROP_TILE_MAP_FILLED on keep the marker.
        for (int j = 0; j < BACKDROP_TILE_MAP_FILLED; ++j)
            EXPECT_EQ(row[j], 400 + game_rand() % 3);
        for (int j = BACKDROP_TILE_MAP_FILLED; j < BACKDROP_TILE_MAP_LENGTH; ++j)
            EXPECT_EQ(row[j], -7);
    }
    for (int k = 0; k < 3; ++k) {
        // A picture becomes two textures, one counted from 400 and one from 1700, and the free
        // must remove both.
        EXPECT_TRUE(g_renderer.texture_exists(400 + k));
        EXPECT_TRUE(g_renderer.texture_exists(1700 + k));
    }
    // Built again (back from a game): the same ids, remade.
    backdrop_tiles_build();
    EXPECT_TRUE(g_renderer.texture_exists(402));
    backdrop_tiles_free();
    EXPECT_FALSE(g_renderer.texture_exists(400));
    EXPECT_FALSE(g_renderer.texture_exists(1702));
}

TEST_F(Backdrop, OddPicturesAndEmptySets)
{
    make_device();
    backdrop_glow_create();
    // A 32 x 48 picture and a name that is no picture.
    {
        std::vector<uint8_t> pixels(32 * 48 * 4, 128);
        ASSERT_EQ(png_write_file(fixture_path("data/gfx/fonds/tall.png").c_str(), 32, 48, pixels.data(),
                                 PngWriteOptions()),
                  0);
    }
    write_set({"data/gfx/fonds/tall.png", "data/gfx/fonds/missing.png"});
    backdrop_tiles_build();
    // The count comes from the set and not from the pictures that loaded, so tile 401 is counted
    // without having a texture, and the drawing has to cope with that.
    EXPECT_EQ(g_backdrop_tile_count, 2);
    EXPECT_TRUE(g_renderer.texture_exists(400));
    EXPECT_FALSE(g_renderer.texture_exists(401));
    frame(backdrop_draw);

    // An empty set and a missing file: no tiles; the glow still draws.
    for (bool file : {true, false}) {
        if (file)
            write_set({});
        else
            std::filesystem::remove(fixture_path("data/scripts/fond5.txt"));
        backdrop_tiles_build();
        EXPECT_EQ(g_backdrop_tile_count, 0);
        // No free comes before this build: building has to drop the tiles of the previous set even
        // when it finds nothing new.
        EXPECT_FALSE(g_renderer.texture_exists(400));
        const float spin_speed = g_glow_state.spin_speed;
        frame(backdrop_draw);
        // In silence a glow render turns the sign of spin_speed round, as LightShowInSilence
        // checks, so an unchanged value means that the frame rendered the glow twice.
        EXPECT_EQ(g_glow_state.spin_speed, spin_speed) << "two strong beats in silence";
        // Drawing the backdrop with the glow on is what switches the level meter on; SetUp left it
        // at 0.
        EXPECT_EQ(g_music_level_meter.load(), 1);
    }
}

TEST_F(Backdrop, GlowTextures)
{
    make_device();
    g_renderer.set_state(StateCategory::TextureOptions, 67);  // 32-bit textures
    backdrop_glow_create();
    const std::vector<uint32_t> white = texels(GLOW_WHITE_TEXTURE, 32);
    ASSERT_EQ(white.size(), 32u * 32u);
    for (uint32_t texel : white)
        ASSERT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);
    const std::vector<uint32_t> falloff = texels(GLOW_FALLOFF_TEXTURE, 32);
    ASSERT_EQ(falloff.size(), 32u * 32u);
    // The textures carry no alpha: the equal channels are the colours.
    EXPECT_EQ(falloff[16 * 32 + 16] & 0xFFFFFF, 0xF0F0F0u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t texel = falloff[y * 32 + x] & 0xFFFFFF;
            // Multiplying the low byte by 0x010101 repeats it in all three channels, so 0xF0 gives
            // 0xF0F0F0 and any tint fails.
            EXPECT_EQ(texel, (texel & 0xFF) * 0x010101u) << x << ", " << y;
            // Texels 16 or more from the centre must be black. Comparing squares keeps this in
            // whole numbers: (0, 16) gives exactly 256 and is already outside.
            if ((x - 16) * (x - 16) + (y - 16) * (y - 16) >= 256) {
                EXPECT_EQ(texel, 0u) << x << ", " << y;
            }
        }
    EXPECT_GT(g_glow_sphere.vertex_count, 0);
    EXPECT_EQ(g_glow_sphere.vertices[0].colour.w, 1.0f);
}

TEST_F(Backdrop, LightShowInSilence)
{
    make_device();
    backdrop_glow_create();
    ASSERT_TRUE(g_renderer.begin_frame());
    int expected_pulse = 0;
    int expected_step = -5;
    float expected_spin_speed = 0.03f;
    for (int run = 1; run <= 20; ++run) {
        // These values are read before the render because it overwrites them.
        const bool second_before = g_glow_state.accumulate_in_second;
        const int pulse_b_step = g_glow_state.pulse_b_step;
        const int previous_mean = (g_glow_state.previous_left + g_glow_state.previous_right) / 2;
        const int previous_half = g_glow_state.previous_left / 2;
        d3d9_trace_clear();
        d3d9_trace_enable(true);
        backdrop_glow_render(1.0f);
        d3d9_trace_enable(false);
        EXPECT_EQ(std::abs(100 - previous_mean), run == 1 ? 100 : 0) << run;
        // The first run compares a level of 100 with a previous 0. After it both previous levels
        // are 100, so the mean differs by 0 while half the left level, 50, still differs by 50: a
        // beat in each run, even in silence.
        EXPECT_EQ(std::abs(100 - previous_half), run == 1 ? 100 : 50) << run;
        if (run > 1) {
            // The pulse stays at 0 in run 1. Run 2 steps to -5, is held at 0 and turns round; run
            // 3 gives 5 and run n gives 5(n - 2), so run 19 reaches 85 and run 20 is held there.
            expected_pulse += expected_step;
            if (expected_pulse < 0 || expected_pulse > 85) {
                expected_pulse = expected_pulse < 0 ? 0 : 85;
                expected_step = -expected_step;
            }
        }
        EXPECT_EQ(g_glow_state.pulse_a, expected_pulse) << run;
        EXPECT_EQ(g_glow_state.pulse_a_step, expected_step) << run;
        EXPECT_EQ(g_glow_state.pulse_b, 0) << run;
        EXPECT_EQ(g_glow_state.pulse_b_step, -pulse_b_step) << run;
        EXPECT_EQ(g_glow_state.flash, 0.0f) << run;
        expected_spin_speed = -expected_spin_speed;
        EXPECT_EQ(g_glow_state.spin_speed, expected_spin_speed) << run;
        // The receiving target alternates 1, 2, 1, 2.
        EXPECT_EQ(g_glow_state.accumulate_in_second, !second_before) << run;
        // Run 1 starts with the flag false and so draws into target 1; the flag flips with each
        // run.
        EXPECT_EQ(second_before ? 2 : 1, run % 2 ? 1 : 2);
        int target_switches = 0;
        // rfind with position 0 matches just at the start of the text, so this counts the calls
        // whose name begins so.
        for (const std::string& call : d3d9_trace_calls())
            target_switches += call.rfind("SetRenderTarget", 0) == 0;
        EXPECT_GE(target_switches, 3) << run;
    }
    // Run 19 reached 85; run 20 stays there and turns back.
    EXPECT_EQ(g_glow_state.pulse_a, 85);
    EXPECT_EQ(g_glow_state.pulse_a_step, -5);
    g_renderer.end_frame();
}

TEST_F(Backdrop, GlowOffDrawsTheFixedGlowAndLeavesTheMeterOff)
{
    make_device();
    backdrop_glow_create();
    g_setting_glow = 0;
    frame(backdrop_draw);
    EXPECT_EQ(g_music_level_meter.load(), 0);
    // An untouched spin shows that the moving light show did not run at all.
    EXPECT_EQ(g_glow_state.spin, 0.0f);
    // The blue falloff quad and the white halo light the centre, bluish.
    const uint32_t centre = screen()[300 * PRESENTATION_WIDTH + 400];
    EXPECT_GT(centre & 0xFF, 100u) << std::hex << centre;
    EXPECT_GE(centre & 0xFF, (centre >> 16) & 0xFF) << std::hex << centre;
}

// In both glow settings the backdrop leaves the depth buffer clear, so that
// the 3D title the main menu draws over it shows.
TEST_F(Backdrop, LeavesTheDepthBufferClearForTheTitle)
{
    make_device();
    backdrop_glow_create();
    const SpriteQuad green{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, GLOW_WHITE_TEXTURE};
    for (const int glow : {1, 0}) {
        g_setting_glow = glow;
        win_timer_advance(PRESENTATION_FRAME_NS);
        ASSERT_TRUE(g_renderer.begin_frame());
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        g_renderer.clear();
        backdrop_draw();
        // A quad at the title's depth, depth-tested as the title is.
        g_view2d.perspective = 1;
        // With a virtual size of 1 x 1 the coordinates are fractions of the screen, so the quad
        // from 0.25 to 0.75 covers the centre pixel read below.
        g_view2d.set_virtual_size(1.0f, 1.0f);
        g_view2d.set_origin(0.0f, 0.0f);
        // Without blending the quad replaces what is under it, so the pixel is pure green if the
        // depth test passes and the backdrop's colour if it does not.
        g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        g_view2d.draw_sprite_alpha(green, 0.25f, 0.25f, 0.5f, 0.5f, 1.0f);
        g_renderer.end_frame();
        // The view is a global, so perspective is put back before the next round and the tests
        // after this one.
        g_view2d.perspective = 0;
        const uint32_t centre = screen()[300 * PRESENTATION_WIDTH + 400];
        EXPECT_EQ(centre, 0x00FF00u) << "glow " << glow << ": " << std::hex << centre;
    }
}

// Without secondary targets only the first tile layer reaches the screen:
// nothing clears it and no target work lands on it.
TEST_F(Backdrop, NothingWithoutSecondaryTargets)
{
    make_device(false);
    backdrop_glow_create();
    write_colour_picture(fixture_path("data/gfx/fonds/a.png"), 200, 100, 50);
    write_set({"data/gfx/fonds/a.png"});
    backdrop_tiles_build();
    win_timer_advance(PRESENTATION_FRAME_NS);
    ASSERT_TRUE(g_renderer.begin_frame());
    // The trace covers backdrop_draw alone, so the calls that begin and end the frame are not
    // counted.
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    backdrop_draw();
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    int clears = 0;
    int draws = 0;
    for (const std::string& call : d3d9_trace_calls()) {
        clears += call.rfind("Clear(", 0) == 0;
        draws += call.rfind("DrawPrimitive", 0) == 0;
    }
    EXPECT_EQ(clears, 0);
    EXPECT_GT(draws, 0);
    // The glow setting is still 1 from SetUp, yet neither the spin nor the meter moves: without
    // the targets the light show is skipped as a whole.
    EXPECT_EQ(g_glow_state.spin, 0.0f);
    EXPECT_EQ(g_music_level_meter.load(), 0);
}

} // namespace
