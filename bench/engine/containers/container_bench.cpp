// Containers drawn on the Direct3D 9 stand-in: the fixed-function and the
// attached-effect paths against the same mesh drawn by raw device calls; and
// the cost of building a container with draw runs from a large object.
// Every path draws the same pixels (culling and depth off, as the effect's
// script sets them), checked once before timing, and every timed draw ends
// with the GPU work done.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "bench/bench_compare.h"
#include "bench/d3d9_pixels.h"
#include "bench/engine/bench_renderer.h"
#include "bench/gl_pixels.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

Renderer* bench_renderer()
{
    static Renderer* renderer = [] {
        Renderer* r = bench_make_renderer(0);
        if (!r)
            return r;
        D3DMATRIX identity = {};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            r->device->SetTransform(t, &identity);
        return r;
    }();
    return renderer;
}

// A grid of cells x cells quads (two triangles each) over the screen.
void grid_object(Object3D& o, int cells, int materials = 1)
{
    const int side = cells + 1;
    o.allocate(side * side, 2 * cells * cells);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            ObjectVertex& v = o.vertices[y * side + x];
            v.position.set(-1.0f + 2.0f * x / cells, -1.0f + 2.0f * y / cells, 0.5f);
            v.normal.set(0, 0, -1);
            v.uv0.set(static_cast<float>(x) / cells, static_cast<float>(y) / cells);
            v.colour = {1, 1, 1, 1};
        }
    int f = 0;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * side + x;
            const int triangles[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& corners : triangles) {
                ObjectFace& face = o.faces[f];
                for (int k = 0; k < 3; ++k)
                    face.vertex[k] = corners[k];
                face.material = f % materials;
                face.texture = static_cast<int16_t>((f / 7) % 16);
                ++f;
            }
        }
    o.link_faces();
}

const char FLAT_SCRIPT[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n"
    "[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR color;\nCONST one=1.0,1.0,1.0,1.0;\nTEXTURE tex;\n"
    "[TECHNIQUE] All cards\n[PASS0]\n"
    "[POSITION]\ntPos=iPos*4WORLD;\noPos=tPos*4VIEWPROJ;\n"
    "[DIFFUSE]\noDiffuse=color;\noDiffuse.w=one.x;\n"
    "[MAPPING0]\noTexture0=iTexture0;\n"
    "[RENDER_STATE]\nTexture[0]\ttex\nColorOp[0]\tModulate\nColorArg1[0]\tTexture\nColorArg2[0]\tDiffuse\n"
    "ColorOp[1]\tDisable\nCull\tNone\nZBuffer\tFalse\n[END]\n";

// About 1,000 triangles: 22 x 22 cells.
constexpr int CELLS = 22;

// The states the effect's script sets, for the paths that have no script.
void no_culling_no_depth(Renderer* r)
{
    r->set_state(4, 0);
    r->set_state(1, 0);
}

void draw_container(Renderer* r, VertexBufferContainer& c)
{
    r->current_container = &c;
    r->draw_current_container();
    r->current_container = nullptr;
}

void draw_raw(Renderer* r, VertexBufferContainer& c)
{
    IDirect3DDevice9* d = r->device;
    d->SetStreamSource(0, c.vertex_buffer, 0, 32);
    d->SetFVF(0x112);
    d->SetIndices(c.index_buffer);
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, c.draw_vertex_count, 0, c.draw_index_count / 3);
}

// One draw on a cleared back buffer, read back.
template <typename Draw>
std::vector<uint8_t> picture_of(Renderer* r, Draw draw)
{
    r->clear();
    draw();
    return bench_back_buffer_pixels(r->device, 640, 480);
}

// The raw draw's picture, the anchor of every container path.
const std::vector<uint8_t>& raw_picture(Renderer* r)
{
    static const std::vector<uint8_t> picture = [r] {
        Object3D o;
        grid_object(o, CELLS);
        VertexBufferContainer c;
        c.fill_from_object(o, 0x8D);
        no_culling_no_depth(r);
        r->bind_texture(1);
        return picture_of(r, [&] { draw_raw(r, c); });
    }();
    return picture;
}

// The same pixels as the raw draw, within 2/255, and the whole screen covered.
bool same_as_raw(benchmark::State& state, Renderer* r, const std::vector<uint8_t>& ours)
{
    const std::vector<uint8_t>& anchor = raw_picture(r);
    const int difference = bench_max_difference(ours, anchor);
    state.counters["max_channel_difference"] = difference;
    return bench_same_output(state, difference <= 2 && bench_lit_pixels(ours) == 640 * 480,
                             "every pixel within 2/255 of the raw draw's, all 307,200 drawn (largest difference " +
                                 std::to_string(difference) + ")");
}

void draw_loop(benchmark::State& state, VertexBufferContainer& c)
{
    Renderer* r = bench_renderer();
    r->bind_texture(1);
    if (!same_as_raw(state, r, picture_of(r, [&] { draw_container(r, c); })))
        return;
    r->current_container = &c;
    for (auto _ : state) {
        r->draw_current_container();
        glFinish();
    }
    r->current_container = nullptr;
    state.SetItemsProcessed(state.iterations());
}

void BM_ContainerFixedFunction(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    Object3D o;
    grid_object(o, CELLS);
    VertexBufferContainer c;
    c.fill_from_object(o, 0x8D);
    no_culling_no_depth(r);
    draw_loop(state, c);
    r->end_frame();
}
BENCHMARK(BM_ContainerFixedFunction);

void BM_ContainerAttachedEffect(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    Object3D o;
    grid_object(o, CELLS);
    VertexBufferContainer c;
    c.fill_from_object(o, 0x8D);
    if (c.attach_shader_script(FLAT_SCRIPT)) {
        state.SkipWithError("script refused");
        return;
    }
    c.set_effect_world("WORLD");
    c.set_effect_view_projection("VIEWPROJ");
    c.set_effect_vector("color", 1, 1, 1);
    draw_loop(state, c);
    r->end_frame();
}
BENCHMARK(BM_ContainerAttachedEffect);

// The yardstick: the same buffers drawn with the device calls alone.
void BM_RawDeviceDraw(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r || !r->begin_frame()) {
        state.SkipWithError("no device");
        return;
    }
    Object3D o;
    grid_object(o, CELLS);
    VertexBufferContainer c;
    c.fill_from_object(o, 0x8D);
    raw_picture(r);
    no_culling_no_depth(r);
    r->bind_texture(1);
    for (auto _ : state) {
        draw_raw(r, c);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    r->end_frame();
}
BENCHMARK(BM_RawDeviceDraw);
const bool fixed_paired = bench_compare("BM_ContainerFixedFunction", "BM_RawDeviceDraw");
const bool effect_paired = bench_compare("BM_ContainerAttachedEffect", "BM_RawDeviceDraw");

void BM_BuildContainer50kFaces(benchmark::State& state)
{
    Renderer* r = bench_renderer();
    if (!r) {
        state.SkipWithError("no device");
        return;
    }
    Object3D o;
    grid_object(o, 158, 3);  // 49,928 faces over three materials and 16 textures
    for (auto _ : state) {
        std::unique_ptr<VertexBufferContainer> c(r->build_container(o, 0x8D));
        benchmark::DoNotOptimize(c.get());
    }
    state.SetItemsProcessed(state.iterations() * o.face_count);
}
BENCHMARK(BM_BuildContainer50kFaces)->Unit(benchmark::kMillisecond);

} // namespace
