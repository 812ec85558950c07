// Present against hand-written GL's showing of a picture, at 800x600 and
// 1024x768 in a window of the picture's size. The stand-in copies the back
// buffer aside at each Present (the picture shown again where the window is
// uncovered while the device is lost) and shows that copy; hand-written GL
// shows its picture straight from the texture drawn in: the difference is
// the cost of the copy. Each iteration is one Present, finished with
// glFinish; before timing, both windows are checked to show one picture.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/gl_pixels.h"
#include "platform/d3d9/d3d9.h"
#include "platform/window/window_bridge.h"
#include "tests/platform/d3d9/start_window.h"

namespace {

// The picture: its top half red, its bottom half blue (GL's bottom-up rows
// and Direct3D's top-down ones meet in the window's).
constexpr D3DCOLOR TOP = 0xffc02010, BOTTOM = 0xff1040c0;

// A shown window of the picture's size, on SDL's offscreen driver unless
// another is chosen.
HWND present_window(int width, int height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HWND hwnd = start_window("PRESENTBENCH", width, height);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

struct StandInWindow {
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    bool open(int width, int height)
    {
        hwnd = present_window(width, height);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        device = d3d ? start_device(d3d, hwnd, UINT(width), UINT(height)) : nullptr;
        if (!device) return false;
        const D3DRECT top = {0, 0, width, height / 2}, bottom = {0, height / 2, width, height};
        device->Clear(1, &top, D3DCLEAR_TARGET, TOP, 1.0f, 0);
        device->Clear(1, &bottom, D3DCLEAR_TARGET, BOTTOM, 1.0f, 0);
        return true;
    }

    void close()
    {
        if (device) device->Release();
        if (d3d) d3d->Release();
        window_close_all();
    }

    void present()
    {
        device->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
    }
};

struct RawGlWindow {
    HWND hwnd = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, color = 0;
    int width = 0, height = 0;

    bool open(int w, int h)
    {
        width = w;
        height = h;
        hwnd = present_window(w, h);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = SDL_GL_CreateContext(window_sdl_handle(hwnd));
        if (!context) return false;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        // Rows from the top first, as the stand-in's back buffer holds them.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, w, h / 2);
        glClearColor(0xc0 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, h / 2, w, h - h / 2);
        glClearColor(0x10 / 255.0f, 0x40 / 255.0f, 0xc0 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return glGetError() == GL_NO_ERROR;
    }

    void close()
    {
        if (context) {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &color);
            SDL_GL_DeleteContext(context);
        }
        window_close_all();
    }

    void present()
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(window_sdl_handle(hwnd));
        glFinish();
    }
};

// What the window shows after one Present (the warm-up): RGB, bottom row first.
std::vector<uint8_t> raw_gl_shown(int width, int height)
{
    RawGlWindow gl;
    std::vector<uint8_t> pixels;
    if (gl.open(width, height)) {
        gl.present();
        pixels = bench_read_pixels(0, width, height);
    }
    gl.close();
    return pixels;
}

void BM_StandInPresent(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    // The anchor's picture first: closing its window closes every window.
    const std::vector<uint8_t> anchor = raw_gl_shown(width, height);
    StandInWindow d3d;
    if (!d3d.open(width, height)) {
        state.SkipWithError("no device");
        d3d.close();
        return;
    }
    d3d.present();
    const int difference = bench_max_difference(bench_read_pixels(0, width, height), anchor);
    if (bench_same_output(state, difference == 0,
                          "the window's picture, exactly (" + std::to_string(difference) + "/255 apart)"))
        for (auto _ : state) d3d.present();
    d3d.close();
}

void BM_RawGlPresent(benchmark::State& state)
{
    RawGlWindow gl;
    if (!gl.open(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("no context");
        gl.close();
        return;
    }
    gl.present();  // the same warm-up
    for (auto _ : state) gl.present();
    gl.close();
}

const bool present_paired = bench_compare("BM_StandInPresent", "BM_RawGlPresent");

}  // namespace

BENCHMARK(BM_StandInPresent)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGlPresent)->Args({800, 600})->Args({1024, 768})->Unit(benchmark::kMicrosecond);
