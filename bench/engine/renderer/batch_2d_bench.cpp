// 2D batch throughput on the Direct3D 9 stand-in: quads queued with
// draw_quad_2d and drawn by flush_2d, against the same triangles handed to
// one raw DrawPrimitiveUP call. Both draw the same pixels (checked once
// before timing) and every timed batch ends with the GPU work done.
#include "engine/renderer.h"
#include "bench/bench_compare.h"
#include "bench/d3d9_pixels.h"
#include "bench/engine/bench_renderer.h"
#include "bench/gl_pixels.h"

#include <benchmark/benchmark.h>

#include <string>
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
        // No depth test: a timed loop redraws the same triangles at the same
        // depth, which a depth test would reject after the first time.
        r->set_state(1, 0);
        return r;
    }();
    return renderer;
}

constexpr int QUADS = 256;

void batch_quads(Renderer* r)
{
    for (int i = 0; i < QUADS; ++i)
        r->draw_quad_2d(static_cast<float>(i % 32) * 20, static_cast<float>(i / 32) * 20, 16, 16, 0, 0, 1, 1, 1, 1,
                        1);
    r->flush_2d();
}

std::vector<ScreenVertex> raw_quads()
{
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
    return vertices;
}

void draw_raw(Renderer* r, const std::vector<ScreenVertex>& vertices)
{
    r->device->SetFVF(SCREEN_VERTEX_FVF);
    r->device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, QUADS * 2, vertices.data(), sizeof(ScreenVertex));
}

// The batch's pixels against the raw triangles', and the 256 quads of
// 16 x 16 drawn (but for pixels on the edges' rounding). The raw draw leaves
// a stray pixel or so on the bottom row: a few pixels may differ.
bool same_pictures(benchmark::State& state, Renderer* r)
{
    r->clear();
    batch_quads(r);
    const std::vector<uint8_t> ours = bench_back_buffer_pixels(r->device, 640, 480);
    r->clear();
    draw_raw(r, raw_quads());
    const std::vector<uint8_t> anchor = bench_back_buffer_pixels(r->device, 640, 480);
    r->clear();
    const size_t off = bench_pixels_off(ours, anchor, 640, 480, 2);
    state.counters["pixels_off"] = double(off);
    return bench_same_output(state, off <= 16 && bench_lit_pixels(ours) > QUADS * 16 * 16 * 99 / 100,
                             "all but 16 pixels within 2/255 of the raw triangles' around them, 99% of the 65,536 "
                             "drawn (" + std::to_string(off) + " pixels off)");
}

void BM_Batch2DQuads(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    r->bind_texture(1);
    if (!same_pictures(state, r)) {
        r->end_frame();
        return;
    }
    for (auto _ : state) {
        batch_quads(r);
        glFinish();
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
    const std::vector<ScreenVertex> vertices = raw_quads();
    draw_raw(r, vertices);  // the warm-up the batch gets from its comparison
    glFinish();
    for (auto _ : state) {
        draw_raw(r, vertices);
        glFinish();
    }
    r->end_frame();
    r->present();
    state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_RawTriangles);
const bool batch_paired = bench_compare("BM_Batch2DQuads", "BM_RawTriangles");

}  // namespace
