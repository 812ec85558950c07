// The logo intro on a real device, driven by the manual clock: its timeline,
// its glow disc and stars, what it draws, and what it leaves after it is freed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/logo_intro.h"
#include "engine/core/frame_timer.h"
#include "engine/renderer.h"
#include "game/game_rand.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"
#include "tools/writers/png_writer.h"

namespace {

constexpr int FRAME_NS = 17000000;

LRESULT CALLBACK intro_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void write_colour_picture(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    ASSERT_EQ(png_write_file(path.c_str(), 64, 64, pixels.data(), PngWriteOptions()), 0);
}

class LogoIntro : public ::testing::Test {
protected:
    std::string start_folder;
    std::string folder;
    HWND hwnd = nullptr;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        start_folder = win_getcwd();
        folder = std::filesystem::temp_directory_path() / ("logo-intro-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder + "/data/gfx/logo");
        write_colour_picture(folder + "/data/gfx/logo/env.png", 255, 0, 0);
        write_colour_picture(folder + "/data/gfx/logo/env1.png", 0, 255, 0);
        write_colour_picture(folder + "/data/gfx/logo/env2.png", 0, 0, 255);
        write_colour_picture(folder + "/data/gfx/logo/light.png", 255, 255, 255);
        ASSERT_EQ(win_chdir(folder.c_str()), 0);
        win_timer_set_manual(true);
        game_rand_seed(7);
    }

    void TearDown() override
    {
        if (hwnd) {
            g_renderer.free_video();
            g_first_renderer = nullptr;
            g_first_device = nullptr;
            window_close_all();
        }
        win_timer_set_manual(false);
        win_chdir(start_folder.c_str());
        std::filesystem::remove_all(folder);
    }

    void make_device()
    {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = intro_test_proc;
        window_class.lpszClassName = "LOGOINTROTEST";
        RegisterClassA(&window_class);
        window_test_set_desktop_size(800, 600);
        hwnd = CreateWindowExA(0, "LOGOINTROTEST", "intro", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_renderer.set_window(hwnd);
        ASSERT_EQ(g_renderer.create_device(800, 600, 0), 1);
    }

    // One intro call after `frames` frames of 17 ms.
    static bool frame_after(int frames)
    {
        win_timer_advance(static_cast<int64_t>(frames) * FRAME_NS);
        return logo_intro_frame();
    }

    // The back buffer as 0xRRGGBB values, rows from the top.
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> out(800 * 600, 0xDEADBEEF);
        D3DLOCKED_RECT locked = {};
        if (FAILED(g_renderer.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return out;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                uint32_t value;
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
                out[y * 800 + x] = value & 0xFFFFFF;
            }
        g_renderer.back_surface->UnlockRect();
        return out;
    }

    static double mean_brightness()
    {
        double sum = 0.0;
        for (uint32_t p : screen())
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        return sum / (800.0 * 600.0 * 3.0);
    }

    static int container_count() { return g_container_list.count; }
};

TEST_F(LogoIntro, TimelineAtSteadyFrames)
{
    // Without a device the frames advance the timeline and draw nothing.
    g_logo_angle = 720.0f;
    g_logo_fade = 1.0f;
    g_logo_closing = 256.0f;
    timer_reset();
    int turn_end = 0;
    int closing_end = 0;
    int first_true = 0;
    for (int call = 1; call <= 420 && !first_true; ++call) {
        const bool ended = frame_after(1);
        if (!turn_end && g_logo_angle <= 0.0f)
            turn_end = call;
        if (!closing_end && turn_end && g_logo_closing <= 0.0f)
            closing_end = call;
        if (turn_end == call) {
            EXPECT_EQ(g_logo_closing, 256.0f);
        }
        if (ended)
            first_true = call;
    }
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
    win_timer_advance(1000000000);
    EXPECT_FALSE(logo_intro_frame());
    EXPECT_EQ(g_logo_angle, 0.0f);
    EXPECT_EQ(g_logo_fade, 0.0f);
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
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(LogoIntro, StarsDriftAndFade)
{
    game_rand_seed(3);
    logo_stars_init();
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
        EXPECT_GE(star.z, -3.0f);
        EXPECT_LE(star.z, 2.9941f);
    }
}

TEST_F(LogoIntro, GlowDisc)
{
    make_device();
    logo_ring_build();
    VertexBufferContainer& disc = g_logo_glow_disc;
    ASSERT_EQ(disc.draw_vertex_count, 33);
    ASSERT_EQ(disc.draw_index_count, 96);
    disc.lock_vertices();
    disc.lock_indices();
    const std::vector<uint8_t> before(disc.locked_vertices, disc.locked_vertices + 33 * disc.stride);
    const uint32_t* indices = static_cast<const uint32_t*>(disc.locked_indices);
    const uint16_t* short_indices = static_cast<const uint16_t*>(disc.locked_indices);
    for (int t = 0; t < 32; ++t) {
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
        const float angle = (k - 1) * 2.0f * 3.14159265f / 32.0f;
        EXPECT_NEAR(position(k).x, std::cos(angle), 1e-6f);
        EXPECT_NEAR(position(k).y, std::sin(angle), 1e-6f);
    }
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
    EXPECT_GT((corner >> 8) & 0xFF, 40u) << std::hex << corner;
    EXPECT_LT((corner >> 16) & 0xFF, (corner >> 8) & 0xFF) << std::hex << corner;
    const double turned = mean_brightness();
    EXPECT_GT(turned, 0.0);
    // Halfway through the closing the veil is half opaque.
    EXPECT_FALSE(frame_after(64));
    EXPECT_NEAR(mean_brightness(), turned * 0.5, turned * 0.1);
    EXPECT_FALSE(frame_after(64));
    EXPECT_EQ(mean_brightness(), 0.0);
    EXPECT_TRUE(frame_after(1));
    EXPECT_EQ(mean_brightness(), 0.0);

    const int textures[4] = {g_logo_env_textures[0], g_logo_env_textures[1], g_logo_env_textures[2],
                             g_logo_light_texture};
    logo_intro_free();
    for (int id : textures)
        EXPECT_FALSE(g_renderer.texture_exists(id));
    EXPECT_EQ(container_count(), containers_before);
    EXPECT_EQ(g_logo_tube_mesh, nullptr);
    EXPECT_EQ(g_logo_tube_parts[0].vertices, nullptr);
    g_logo_strokes.clear();
}

TEST_F(LogoIntro, MissingPicturesMakeNoTextures)
{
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
