// 2D batch throughput on the Direct3D 9 stand-in: quads queued with
// draw_quad_2d and drawn by flush_2d, against the same triangles handed to
// one raw DrawPrimitiveUP call.
#include "engine/renderer.h"
#include "bench/engine/bench_renderer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One window and device for every benchmark of this file.
Renderer* bench_renderer()
{
    static Renderer* renderer = [] {
        Renderer* r = bench_make_renderer(1);
        if (!r)
            return r;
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
