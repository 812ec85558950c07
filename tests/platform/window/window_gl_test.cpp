#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "platform/window/win_cursor.h"
#include "tests/platform/window/window_fixture.h"

namespace {

using RealWindow = WindowFixture;

TEST_F(RealWindow, CarriesAnOpenGl33CoreContext)
{
    SDL_Window* sdl = window_sdl_handle(hwnd);
    ASSERT_NE(sdl, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    EXPECT_GE(epoxy_gl_version(), 33);
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[1], 255);
    SDL_GL_DeleteContext(context);
}

TEST_F(RealWindow, PopupOverTheDesktopIsFullScreenAndLetterboxed)
{
    window_test_set_desktop_size(0, 0);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    RECT desktop;
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, mode.w);
    EXPECT_EQ(desktop.bottom, mode.h);
    window_test_set_desktop_size(1280, 1024);
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 1280);

    HWND full = CreateWindowExA(0, "TEST", "full", WS_POPUP, 0, 0, 1280, 1024, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(full, nullptr);
    SDL_Window* sdl = window_sdl_handle(full);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    ShowWindow(full, SW_SHOW);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
    drain();
    // Whatever the display, an 800x600 picture keeps its aspect, centred.
    window_set_backbuffer_size(full, 800, 600);
    int width, height;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    RECT present = window_present_rect(full);
    LONG shown_width = present.right - present.left, shown_height = present.bottom - present.top;
    EXPECT_TRUE(shown_width == width || shown_height == height);
    EXPECT_NEAR(double(shown_width) / shown_height, 800.0 / 600.0, 0.01);
    EXPECT_EQ(present.left, (width - shown_width) / 2);
    EXPECT_EQ(present.top, (height - shown_height) / 2);
    // The drawable's centre is the picture's centre.
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(sdl);
    event.motion.x = width / 2;
    event.motion.y = height / 2;
    SDL_PushEvent(&event);
    drain();
    POINT point;
    GetCursorPos(&point);
    EXPECT_NEAR(point.x, 400, 1);
    EXPECT_NEAR(point.y, 300, 1);
}

TEST_F(RealWindow, SmallerPopupIsAPlainWindowOfItsSize)
{
    EXPECT_FALSE(SDL_GetWindowFlags(window_sdl_handle(hwnd)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    HWND small = CreateWindowExA(0, "TEST", "small", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, hwnd);
    EXPECT_TRUE(SDL_GetWindowFlags(window_sdl_handle(small)) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(window_sdl_handle(small)) & SDL_WINDOW_SHOWN);
    RECT client;
    ASSERT_TRUE(GetClientRect(small, &client));
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    EXPECT_TRUE(DestroyWindow(small));
    EXPECT_FALSE(DestroyWindow(small));
    EXPECT_FALSE(GetClientRect(small, &client));
}

TEST_F(RealWindow, DevelopmentWindowIsNeverFullScreen)
{
    setenv("GAME_WINDOWED", "1", 1);
    HWND windowed = CreateWindowExA(0, "TEST", "dev", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr, nullptr, nullptr);
    unsetenv("GAME_WINDOWED");
    ASSERT_NE(windowed, nullptr);
    Uint32 flags = SDL_GetWindowFlags(window_sdl_handle(windowed));
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
}

// The display mode a full-screen device takes is a development window's
// size, held to the desktop's usable area: centred there at first; a reset
// of the same mode leaves the window as the player has it; a new mode keeps
// the place the player gave it, moved only as far as the area needs to hold
// it whole; a size of 0 is no mode. Other windows keep their size.
TEST_F(RealWindow, DevelopmentWindowTakesTheDisplayModeWhereThePlayerPutsIt)
{
    setenv("GAME_WINDOWED", "1", 1);
    HWND windowed = CreateWindowExA(0, "TEST", "dev", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr, nullptr, nullptr);
    unsetenv("GAME_WINDOWED");
    ASSERT_NE(windowed, nullptr);
    SDL_Window* sdl = window_sdl_handle(windowed);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    const int right = usable.x + usable.w, bottom = usable.y + usable.h;
    struct Step {
        const char* what;
        bool moved;  // the player first puts the window at (to_x, to_y), to_width x to_height
        int to_x, to_y, to_width, to_height;
        int mode_width, mode_height;
        int x, y, width, height;  // where the window is then
    };
    const Step steps[] = {
        {"the first mode, centred", false, 0, 0, 0, 0, 640, 480, usable.x + (usable.w - 640) / 2,
         usable.y + (usable.h - 480) / 2, 640, 480},
        {"the same mode again: as the player has it", true, usable.x + 51, usable.y + 82, 700, 500, 640, 480,
         usable.x + 51, usable.y + 82, 700, 500},
        {"a new mode that fits where it is", false, 0, 0, 0, 0, 800, 600, usable.x + 51, usable.y + 82, 800, 600},
        {"a new mode past the right and the bottom", true, right - 100, bottom - 50, 800, 600, 640, 480, right - 640,
         bottom - 480, 640, 480},
        {"a new mode left of and above the area", true, usable.x - 300, usable.y - 200, 640, 480, 800, 600, usable.x,
         usable.y, 800, 600},
        {"a mode larger than the area", false, 0, 0, 0, 0, usable.w + 300, usable.h + 1, usable.x, usable.y, usable.w,
         usable.h},
        {"a new height alone", false, 0, 0, 0, 0, usable.w + 300, 600, usable.x, usable.y, usable.w, 600},
        {"the smallest mode", false, 0, 0, 0, 0, 1, 1, usable.x, usable.y, 1, 1},
        {"a new mode after the smallest: where the player put it", true, usable.x + 51, usable.y + 82, 1, 1, 640, 480,
         usable.x + 51, usable.y + 82, 640, 480},
        {"no width: nothing changes", true, usable.x + 60, usable.y + 70, 700, 500, 0, 480, usable.x + 60,
         usable.y + 70, 700, 500},
        {"no height: nothing changes", false, 0, 0, 0, 0, 640, 0, usable.x + 60, usable.y + 70, 700, 500},
        {"the last mode again: as the player has it", false, 0, 0, 0, 0, 640, 480, usable.x + 60, usable.y + 70, 700,
         500},
    };
    for (const Step& step : steps) {
        if (step.moved) {
            SDL_SetWindowPosition(sdl, step.to_x, step.to_y);
            SDL_SetWindowSize(sdl, step.to_width, step.to_height);
        }
        window_take_display_mode(windowed, step.mode_width, step.mode_height);
        int x, y, width, height;
        SDL_GetWindowPosition(sdl, &x, &y);
        SDL_GetWindowSize(sdl, &width, &height);
        EXPECT_EQ(x, step.x) << step.what;
        EXPECT_EQ(y, step.y) << step.what;
        EXPECT_EQ(width, step.width) << step.what;
        EXPECT_EQ(height, step.height) << step.what;
    }
    // Another window keeps its size.
    int width, height;
    window_take_display_mode(hwnd, 640, 480);
    SDL_GetWindowSize(window_sdl_handle(hwnd), &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

}  // namespace
