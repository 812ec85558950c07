/*
 * Runs the program's entry, app_win_main(), from start to end and checks what it leaves: the
 * window, its title, the cleared keys and the saved settings. The fixture moves the process into a
 * scratch folder, sends the drives' files there and hooks the screen loop so that a quit is posted
 * at the first frame. All of this is process-wide state, so it must be in place before the entry
 * is called and is undone after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game_main.h"
#include "platform/win32/win_files.h"
#include "tests/app/app_fixture.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

class Entry : public ::testing::Test {
protected:
    // Declared before folder, whose initializer calls scratch.path(): members are initialized in
    // the order of their declaration.
    ScratchFolder scratch;
    std::string start_folder;
    std::string folder = scratch.path();

    void SetUp() override
    {
        // The final 0 keeps a video driver the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        reset_input_state();
        start_folder = win_getcwd();
        ASSERT_EQ(win_chdir(folder.c_str()), 0);
        // The game ends at its first frame; its files go to the test's folder.
        win_set_drive_root((folder + "/drives").c_str());
        setenv("GAME_NO_BROWSER", "1", 1);
        g_screen_loop_frame_hook = [] { PostQuitMessage(0); };
    }

    void TearDown() override
    {
        window_close_all();
        g_hwnd = nullptr;
        g_screen_loop_frame_hook = nullptr;
        win_set_drive_root(nullptr);
        unsetenv("GAME_NO_BROWSER");
        // The process leaves the scratch folder here, before the fixture's members are destroyed.
        win_chdir(start_folder.c_str());
    }
};

TEST_F(Entry, MakesTheTitledFullScreenWindowAndLeavesItClosing)
{
    std::filesystem::create_directories(folder + "/data");
    FILE* file = std::fopen((folder + "/data/GameName.ini").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[Name]\r\nWindowName = Brick Night \xE9t\xE9\r\n", file);
    std::fclose(file);
    window_test_set_desktop_size(1280, 1024);
    // A key left down, to see below that the start clears it.
    g_keys['A'] = 1;

    HINSTANCE instance = reinterpret_cast<HINSTANCE>(uintptr_t(1));
    EXPECT_EQ(app_win_main(instance, nullptr, nullptr, 1), 0);

    EXPECT_EQ(g_hinstance, instance);
    EXPECT_STREQ(g_window_title, "Brick Night \xE9t\xE9");
    // 1280 / 1024 is 1.25, and times 0.8 gives a factor of 1.
    EXPECT_FLOAT_EQ(g_aspect_factor, 1280.0f / 1024.0f * 0.8f);
    EXPECT_EQ(g_keys['A'], 0);
    ASSERT_NE(g_hwnd, nullptr);
    SDL_Window* sdl = window_sdl_handle(g_hwnd);
    ASSERT_NE(sdl, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Brick Night \xC3\xA9t\xC3\xA9");  // Latin-1 made UTF-8
    Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP);
    RECT client;
    ASSERT_TRUE(GetClientRect(g_hwnd, &client));
    // The game's device took the default display mode, 800 x 600.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);

    // The close posted at the end runs WM_CLOSE, WM_DESTROY, then the quit.
    int pumps = 0;
    while (app_pump_message() != 0) ASSERT_LT(++pumps, 100);
    // The entry returned with the window still there; only the pumping above destroyed it.
    EXPECT_FALSE(IsWindow(g_hwnd));
}

TEST_F(Entry, TitleDefaultsWithoutTheSettingsFile)
{
    EXPECT_EQ(app_win_main(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_STREQ(g_window_title, "3D Orvinax");
    ASSERT_NE(g_hwnd, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window_sdl_handle(g_hwnd)), "3D Orvinax");
}

TEST_F(Entry, QuitBeforeTheLoopEndsTheGameAtOnce)
{
    // Without the hook, the only quit is the one posted below, before the entry runs.
    g_screen_loop_frame_hook = nullptr;
    g_quit_received = 0;
    PostQuitMessage(0);  // met while the new window settles
    EXPECT_EQ(app_win_main(nullptr, nullptr, nullptr, 1), 0);
    EXPECT_EQ(g_quit_received, 1);
    // Even a game that ends this early writes its settings, under the folder set as the drive
    // root.
    EXPECT_TRUE(std::filesystem::exists(folder + "/drives/c/QEV Games/Saves/config.txt"));
    g_quit_received = 0;
}

}  // namespace
