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

#include "platform/d3d9/d3d9.h"
#include "platform/window/display_wait_notice.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"

namespace {

int g_armed = 0;
// Every delay armed so far was three seconds: a notice sooner would call a
// display that answers one that does not.
bool g_each_three_seconds = true;

LRESULT CALLBACK start_notice_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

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
            WNDCLASSA window_class = {};
            window_class.lpfnWndProc = start_notice_proc;
            window_class.lpszClassName = "STARTNOTICE";
            RegisterClassA(&window_class);
            HWND hwnd = nullptr;
            armed_by("window", [&] {
                hwnd = CreateWindowExA(0, "STARTNOTICE", "start", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                       nullptr);
            });
            armed_by("shown", [&] { ShowWindow(hwnd, SW_SHOW); });
            IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
            D3DPRESENT_PARAMETERS params = {};
            params.BackBufferWidth = 64;
            params.BackBufferHeight = 48;
            params.BackBufferFormat = D3DFMT_X8R8G8B8;
            params.BackBufferCount = 1;
            params.SwapEffect = D3DSWAPEFFECT_FLIP;
            params.hDeviceWindow = hwnd;
            params.Windowed = TRUE;
            IDirect3DDevice9* device = nullptr;
            armed_by("device", [&] {
                d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
            });
            if (!device) _exit(1);
            armed_by("first picture", [&] { device->Present(nullptr, nullptr, nullptr, nullptr); });
            armed_by("next picture", [&] { device->Present(nullptr, nullptr, nullptr, nullptr); });
            std::fprintf(stderr, "each for %s\n", g_each_three_seconds ? "3 s" : "another time");
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "window 3, shown 1, device 1, first picture 1, next picture 0, each for 3 s\n");
}

}  // namespace
