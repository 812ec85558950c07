// The game's renderer at 800 x 600 on the offscreen driver for the front end's
// 3D scenes: a scratch game folder as the working directory, the manual clock
// and a seeded random source; pictures written as fixtures; the back buffer
// read back as 0xRRGGBB values.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/container.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/game_rand.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"
#include "tests/app/presentation_renderer_setup.h"
#include "tools/writers/png_writer.h"


// A picture of one colour, or with `lower` in its bottom half.
inline void write_colour_picture(const std::string& path, uint8_t r, uint8_t g, uint8_t b, int size = 64,
                                 const uint8_t* lower = nullptr)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const bool bottom = lower && i / 4 / size >= static_cast<size_t>(size / 2);
        pixels[i] = bottom ? lower[0] : r;
        pixels[i + 1] = bottom ? lower[1] : g;
        pixels[i + 2] = bottom ? lower[2] : b;
        pixels[i + 3] = 255;
    }
    ASSERT_EQ(png_write_file(path.c_str(), size, size, pixels.data(), PngWriteOptions()), 0);
}

class PresentationFixture : public ::testing::Test {
protected:
    std::string start_folder;
    std::string folder;
    HWND hwnd = nullptr;

    // The scratch folder is named after the test case and the process.
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        start_folder = win_getcwd();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 (std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        ASSERT_EQ(win_chdir(folder.c_str()), 0);
        win_timer_set_manual(true);
        game_rand_seed(7);
    }

    void TearDown() override
    {
        d3d9_trace_enable(false);
        d3d9_trace_clear();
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

    // Relative to the scratch folder; its folders are made.
    std::string fixture_path(const std::string& relative) const
    {
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }

    // The installed DejaVu Sans Bold as the game's 3D text font; false when
    // it is not installed.
    bool install_text_font() const
    {
        const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        if (!std::filesystem::exists(font))
            return false;
        std::filesystem::copy_file(font, fixture_path("data/gfx/fontes/qev.fnt"),
                                   std::filesystem::copy_options::overwrite_existing);
        return true;
    }

    // The device as the game makes it, with five secondary targets when asked.
    void make_device(bool with_targets = true)
    {
        hwnd = presentation_renderer_open(with_targets);
        ASSERT_NE(hwnd, nullptr);
    }

    // The back buffer as 0xRRGGBB values, rows from the top.
    static std::vector<uint32_t> screen()
    {
        std::vector<uint32_t> out(PRESENTATION_WIDTH * PRESENTATION_HEIGHT, 0xDEADBEEF);
        D3DLOCKED_RECT locked = {};
        if (FAILED(g_renderer.back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return out;
        for (int y = 0; y < PRESENTATION_HEIGHT; ++y)
            for (int x = 0; x < PRESENTATION_WIDTH; ++x) {
                uint32_t value;
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
                out[y * PRESENTATION_WIDTH + x] = value & 0xFFFFFF;
            }
        g_renderer.back_surface->UnlockRect();
        return out;
    }

    static double mean_brightness()
    {
        double sum = 0.0;
        for (uint32_t p : screen())
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        return sum / (PRESENTATION_WIDTH * PRESENTATION_HEIGHT * 3.0);
    }

    static int container_count() { return g_container_list.count; }
};
