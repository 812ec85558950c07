// 2D batch throughput on the Direct3D 9 stand-in: quads queued with
// draw_quad_2d and drawn by flush_2d, against the same triangles handed to
// one raw DrawPrimitiveUP call.
#include "engine/renderer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_test_hooks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

LRESULT CALLBACK bench_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// One window and device for every benchmark of this file.
Renderer* bench_renderer()
{
    static Renderer* renderer = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = bench_proc;
        window_class.lpszClassName = "RENDERERBENCH";
        RegisterClassA(&window_class);
        window_test_set_desktop_size(640, 480);
        HWND hwnd = CreateWindowExA(0, "RENDERERBENCH", "bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                    nullptr, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        Renderer* r = new Renderer();
        r->set_window(hwnd);
        if (!hwnd || r->create_device(640, 480, 1) != 1)
            return static_cast<Renderer*>(nullptr);
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        r->create_square_texture(1, 16, pixels.data(), 16, 0);
        r->set_state(27, 1);
        return r;
    }();
    return renderer;
}

constexpr int QUADS = 256;

void BM_Batch2DQuads(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    r->bind_texture(1);
    for (auto _ : state) {
        for (int i = 0; i < QUADS; ++i)
            r->draw_quad_2d(static_cast<float>(i % 32) * 20, static_cast<float>(i / 32) * 20, 16, 16, 0, 0, 1, 1,
                            1, 1, 1);
        r->flush_2d();
    }
    r->end_frame();
    r->present();
    state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_Batch2DQuads);

void BM_RawTriangles(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    r->bind_texture(1);
    std::vector<ScreenVertex> vertices(QUADS * 6);
    for (int i = 0; i < QUADS; ++i) {
        float x = static_cast<float>(i % 32) * 20;
        float y = static_cast<float>(i / 32) * 20;
        ScreenVertex tl = {x, y, 0.01f, 0.2f, 0xFFFFFFFFu, 0, 0};
        ScreenVertex tr = {x + 16, y, 0.01f, 0.2f, 0xFFFFFFFFu, 1, 0};
        ScreenVertex br = {x + 16, y + 16, 0.01f, 0.2f, 0xFFFFFFFFu, 1, 1};
        ScreenVertex bl = {x, y + 16, 0.01f, 0.2f, 0xFFFFFFFFu, 0, 1};
        ScreenVertex* out = &vertices[static_cast<size_t>(i) * 6];
        out[0] = tl, out[1] = tr, out[2] = br, out[3] = tl, out[4] = br, out[5] = bl;
    }
    for (auto _ : state) {
        r->device->SetFVF(SCREEN_VERTEX_FVF);
        r->device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, QUADS * 2, vertices.data(), sizeof(ScreenVertex));
    }
    r->end_frame();
    r->present();
    state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_RawTriangles);

}  // namespace
