// The notice of a display that does not answer stands over each step of the
// start that waits on the server: the video's start and the GL library's
// (the first window's), the window's making, its showing, the device's GL
// context, and the first picture shown; the pictures after it are not the
// start. The X test of the real program stops a server at some of these;
// here each step is told apart. In a process of its own, whose video has not
// started and whose device has shown no picture yet; it leaves without the
// leak check, as SDL's video stays up for the rest of a process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/window/display_wait_notice.h"
#include "tests/platform/d3d9/start_window.h"

namespace {

int g_armed = 0;
// Every delay armed so far was three seconds: a notice sooner would call a
// display that answers one that does not.
bool g_each_three_seconds = true;

TEST(StartNotice, EachStepOfTheStartArmsItUntilTheFirstPicture)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            g_display_wait_notice_armed = [](std::chrono::milliseconds after) {
                g_armed++;
                g_each_three_seconds = g_each_three_seconds && after == std::chrono::seconds(3);
            };
            const auto armed_by = [](const char* step, auto&& run) {
                const int before = g_armed;
                run();
                std::fprintf(stderr, "%s %d, ", step, g_armed - before);
            };
            HWND hwnd = nullptr;
            armed_by("window", [&] { hwnd = start_window("STARTNOTICE", 64, 48); });
            armed_by("shown", [&] { ShowWindow(hwnd, SW_SHOW); });
            IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
            IDirect3DDevice9* device = nullptr;
            armed_by("device", [&] { device = start_device(d3d, hwnd, 64, 48); });
            if (!device) _exit(1);
            armed_by("first picture", [&] { device->Present(nullptr, nullptr, nullptr, nullptr); });
            armed_by("next picture", [&] { device->Present(nullptr, nullptr, nullptr, nullptr); });
            std::fprintf(stderr, "each for %s\n", g_each_three_seconds ? "3 s" : "another time");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "window 3, shown 1, device 1, first picture 1, next picture 0, each for 3 s\n");
}

}  // namespace
