// Containers drawn on the Direct3D 9 stand-in: the fixed-function and the
// attached-effect paths against the same mesh drawn by raw device calls; and
// the cost of building a container with draw runs from a large object.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"
#include "bench/engine/bench_renderer.h"

#include <benchmark/benchmark.h>

#include <memory>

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

void draw_loop(benchmark::State& state, VertexBufferContainer& c)
{
    Renderer* r = bench_renderer();
    r->bind_texture(1);
    r->current_container = &c;
    for (auto _ : state)
        r->draw_current_container();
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
    r->bind_texture(1);
    IDirect3DDevice9* d = r->device;
    for (auto _ : state) {
        d->SetStreamSource(0, c.vertex_buffer, 0, 32);
        d->SetFVF(0x112);
        d->SetIndices(c.index_buffer);
        d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, c.draw_vertex_count, 0, c.draw_index_count / 3);
    }
    state.SetItemsProcessed(state.iterations());
    r->end_frame();
}
BENCHMARK(BM_RawDeviceDraw);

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
