// The Direct3D 8 facade against the matching Direct3D 9 calls on the
// stand-in, on one device at 800x600, drawing one synthetic frame with
// roughly the game's mix: 1,500 small indexed draws switching between three
// vertex formats, 600 2D quads by DrawPrimitiveUP, 300 state changes (a
// third of them blend states, two thirds stage states that become sampler
// states) and 200 texture binds. Both paths must leave the same pixels
// before anything is timed. Each iteration draws one frame through each path,
// finished with glFinish; the counter "facade_over_direct" is the ratio of
// their times.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

namespace {

constexpr UINT WIDTH = 800;
constexpr UINT HEIGHT = 600;
constexpr int MESHES = 50;          // small meshes per vertex buffer
constexpr int INDEXED_DRAWS = 1500;
constexpr int SCREEN_QUADS = 600;
constexpr int STATE_CHANGES = 300;
constexpr int TEXTURE_BINDS = 200;

// The three vertex formats of the indexed draws, each with its stride.
struct Format {
    DWORD fvf;
    UINT stride;
};
// Each stride is the sum of its parts, 12 bytes of position, 12 of normal, 4 of colour and 8 of
// texture coordinates: the first is 12 + 4 + 8 = 24.
constexpr Format FORMATS[3] = {{D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
                               {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
                               {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36}};

// Laid out as D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 demands, 28 bytes in this order; its
// size is also the stride of the quads.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

LRESULT CALLBACK bench_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// MESHES quads of one format on a 10 x 5 grid in clip space.
std::vector<BYTE> mesh_vertices(int format)
{
    const UINT stride = FORMATS[format].stride;
    std::vector<BYTE> bytes(MESHES * 4 * stride);
    for (int m = 0; m < MESHES; ++m)
        for (int corner = 0; corner < 4; ++corner) {
            // Mesh 13 is column 3 of row 1, with its lower left corner at (-0.38, -0.54). At 0.15
            // by 0.3 in cells of 0.19 by 0.36, quads of one format don't overlap.
            const float x = -0.95f + 0.19f * (m % 10) + 0.15f * (corner & 1);
            const float y = -0.9f + 0.36f * (m / 10) + 0.3f * (corner >> 1);
            // Nine words hold the largest format: 3 position, 3 normal, 1 colour, 2 texture. The
            // parts must be added in this order, which the FVF layout fixes, and n ends at stride
            // / 4.
            float words[9] = {x, y, 0.5f};
            int n = 3;
            if (FORMATS[format].fvf & D3DFVF_NORMAL) {
                words[n++] = 0;
                words[n++] = 0;
                words[n++] = -1;
            }
            if (FORMATS[format].fvf & D3DFVF_DIFFUSE) {
                // Raises one colour byte from 80 to c0: format 0 gets ff8080c0 and format 2
                // ffc08080. The bits are copied, as a conversion to float would change them.
                const DWORD colour = 0xff000000u | (0x40u << (8 * format)) | 0x808080u;
                std::memcpy(&words[n++], &colour, 4);
            }
            words[n++] = static_cast<float>(corner & 1);
            words[n++] = static_cast<float>(corner >> 1);
            std::memcpy(&bytes[(m * 4 + corner) * stride], words, n * 4);
        }
    return bytes;
}

std::vector<WORD> mesh_indices()
{
    std::vector<WORD> indices;
    for (int m = 0; m < MESHES; ++m) {
        // Indices count from the start of the buffer, so mesh 1 gives 4, 5, 6, 5, 7, 6 and both
        // paths draw with base vertex 0. The highest, 199, fits a WORD.
        const WORD a = static_cast<WORD>(m * 4);
        indices.insert(indices.end(), {a, WORD(a + 1), WORD(a + 2), WORD(a + 1), WORD(a + 3), WORD(a + 2)});
    }
    return indices;
}

// A 64 x 64 checker of texture t in a locked level.
void fill_texels(const D3DLOCKED_RECT& locked, int t)
{
    // Rows are found through Pitch, which may exceed 64 * 4 bytes. Cells are 16 texels wide and 4
    // high: i = 16 and i = 256 are white (sums 1 and 17), i = 272 is coloured (17 + 1 = 18).
    for (int i = 0; i < 64 * 64; ++i)
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + i / 64 * locked.Pitch)[i % 64] =
            ((i / 16 + i / 256) & 1) ? 0xffffffffu : (t ? 0xff3060c0u : 0xffc06030u);
}

// The frame, drawn through either interface by the same code.
template <class Api>
void draw_frame(Api& api)
{
    api.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff101020, 1.0f, 0);
    api.device->BeginScene();
    int binds = 0, states = 0;
    for (int i = 0; i < INDEXED_DRAWS; ++i) {
        const int format = i % 3;
        // 1500 / 200 is 7 in integers, so a bind comes every 14 draws; the 100th is at draw 1386,
        // and the limit stops further ones.
        if (i % (INDEXED_DRAWS / TEXTURE_BINDS * 2) == 0 && binds < TEXTURE_BINDS / 2) {
            api.device->SetTexture(0, api.textures[binds & 1]);
            ++binds;
        }
        if (i % (INDEXED_DRAWS / STATE_CHANGES * 2) == 0 && states < STATE_CHANGES / 2) {
            // Changes cycle through blend, filter and address, and the values flip with each full
            // cycle: 0 to 2 set blend off, linear and wrap, 3 to 5 blend on, point and clamp.
            if (states % 3 == 0)
                api.device->SetRenderState(D3DRS_ALPHABLENDENABLE, (states / 3) & 1);
            else if (states % 3 == 1)
                api.filter((states / 3) & 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
            else
                api.address((states / 3) & 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
            ++states;
        }
        api.select_format(format);
        // As 7 shares no factor with 50, the draws reach all 50 meshes; with the format changing
        // every draw, the 1500 draws cover each of the 150 pairs of format and mesh ten times.
        const int mesh = (i * 7) % MESHES;
        api.draw_mesh(format, mesh);
    }
    api.select_screen_format();
    for (int q = 0; q < SCREEN_QUADS; ++q) {
        // Every 6th quad takes a bind and, below, every 4th a state change. Both counters run on
        // from the first loop, which brings the totals to exactly 200 and 300.
        if (q % (SCREEN_QUADS / (TEXTURE_BINDS / 2)) == 0 && binds < TEXTURE_BINDS) {
            api.device->SetTexture(0, api.textures[binds & 1]);
            ++binds;
        }
        if (q % (SCREEN_QUADS / (STATE_CHANGES / 2)) == 0 && states < STATE_CHANGES) {
            if (states % 3 == 0)
                api.device->SetRenderState(D3DRS_ALPHABLENDENABLE, (states / 3) & 1);
            else if (states % 3 == 1)
                api.filter((states / 3) & 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
            else
                api.address((states / 3) & 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
            ++states;
        }
        // The moduli 776 and 576 keep the 24-pixel quads inside the back buffer: quad 30 lands at
        // (334, 438), and the largest possible x, 775, ends at 799.
        const float x = static_cast<float>((q * 37) % (WIDTH - 24)), y = static_cast<float>((q * 53) % (HEIGHT - 24));
        // The product wraps at 32 bits and the shift leaves 24, so alpha stays c0 while the colour
        // varies; q = 1 gives c09e3779.
        const D3DCOLOR colour = 0xc0000000u | static_cast<DWORD>(q * 2654435761u >> 8);
        const ScreenVertex quad[4] = {{x, y, 0.2f, 1, colour, 0, 0},
                                      {x + 24, y, 0.2f, 1, colour, 1, 0},
                                      {x + 24, y + 24, 0.2f, 1, colour, 1, 1},
                                      {x, y + 24, 0.2f, 1, colour, 0, 1}};
        api.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
    }
    api.device->EndScene();
}

// Shared state both paths start each frame from.
template <class Device>
void common_states(Device* device)
{
    // Unlit, so the vertex colours are used as given. ALPHABLENDENABLE is not set here because the
    // first state change, made before draw 0, turns it off.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The mesh triangles run counterclockwise on screen and the screen quads clockwise, so
    // Direct3D's default culling would drop the meshes.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
}

// Releases what a path made.
template <class Api>
void release_resources(Api& api)
{
    for (auto* texture : api.textures)
        texture->Release();
    for (auto* buffer : api.vertices)
        buffer->Release();
    api.indices->Release();
}

// One of two interchangeable Api types: the templates find its members by name, so a changed name
// or signature must be matched in Direct. make() comes first, then start(), then the drawing
// calls. The device is borrowed; the buffers and textures are owned until release_resources().
struct Facade {
    IDirect3DDevice8* device = nullptr;
    IDirect3DBaseTexture8* textures[2] = {};
    IDirect3DVertexBuffer8* vertices[3] = {};
    IDirect3DIndexBuffer8* indices = nullptr;

    void make(IDirect3DDevice8* d)
    {
        device = d;
        for (int t = 0; t < 2; ++t) {
            IDirect3DTexture8* texture = nullptr;
            device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture);
            D3DLOCKED_RECT locked;
            texture->LockRect(0, &locked, nullptr, 0);
            fill_texels(locked, t);
            texture->UnlockRect(0);
            textures[t] = texture;
        }
        for (int f = 0; f < 3; ++f) {
            const std::vector<BYTE> bytes = mesh_vertices(f);
            device->CreateVertexBuffer(static_cast<UINT>(bytes.size()), D3DUSAGE_WRITEONLY, FORMATS[f].fvf,
                                       D3DPOOL_MANAGED, &vertices[f]);
            BYTE* data = nullptr;
            vertices[f]->Lock(0, 0, &data, 0);
            std::memcpy(data, bytes.data(), bytes.size());
            vertices[f]->Unlock();
        }
        const std::vector<WORD> order = mesh_indices();
        device->CreateIndexBuffer(static_cast<UINT>(order.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices);
        BYTE* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, order.data(), order.size() * 2);
        indices->Unlock();
    }
    void start()
    {
        common_states(device);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        // In Direct3D 8 the base vertex belongs to SetIndices; Direct passes the same 0 in each
        // draw call instead.
        device->SetIndices(indices, 0);
    }
    void filter(DWORD value)
    {
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, value);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, value);
    }
    void address(DWORD value)
    {
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, value);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, value);
    }
    void select_format(int format)
    {
        // Direct3D 8 takes an FVF code here in place of a shader handle, so one call does what
        // Direct does with SetFVF and SetVertexShader(nullptr).
        device->SetVertexShader(FORMATS[format].fvf);
        device->SetStreamSource(0, vertices[format], FORMATS[format].stride);
    }
    // Mesh 13 uses vertices 52 to 55 and the two triangles from index 78 on. The format is
    // ignored, since select_format has already bound its buffer.
    void draw_mesh(int, int mesh) { device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, mesh * 4, 4, mesh * 6, 2); }
    void select_screen_format() { device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1); }
};

// The Direct3D 9 side, given the device inside the facade, so both paths share one set of device
// states and one back buffer. Its buffers and textures are its own but hold the same bytes, which
// the pixel comparison relies on.
struct Direct {
    IDirect3DDevice9* device = nullptr;
    IDirect3DBaseTexture9* textures[2] = {};
    IDirect3DVertexBuffer9* vertices[3] = {};
    IDirect3DIndexBuffer9* indices = nullptr;

    void make(IDirect3DDevice9* d)
    {
        device = d;
        for (int t = 0; t < 2; ++t) {
            IDirect3DTexture9* texture = nullptr;
            device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
            D3DLOCKED_RECT locked;
            texture->LockRect(0, &locked, nullptr, 0);
            fill_texels(locked, t);
            texture->UnlockRect(0);
            textures[t] = texture;
        }
        for (int f = 0; f < 3; ++f) {
            const std::vector<BYTE> bytes = mesh_vertices(f);
            device->CreateVertexBuffer(static_cast<UINT>(bytes.size()), D3DUSAGE_WRITEONLY, FORMATS[f].fvf,
                                       D3DPOOL_MANAGED, &vertices[f], nullptr);
            void* data = nullptr;
            vertices[f]->Lock(0, 0, &data, 0);
            std::memcpy(data, bytes.data(), bytes.size());
            vertices[f]->Unlock();
        }
        const std::vector<WORD> order = mesh_indices();
        device->CreateIndexBuffer(static_cast<UINT>(order.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &indices, nullptr);
        void* data = nullptr;
        indices->Lock(0, 0, &data, 0);
        std::memcpy(data, order.data(), order.size() * 2);
        indices->Unlock();
    }
    void start()
    {
        common_states(device);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetIndices(indices);
    }
    void filter(DWORD value)
    {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, value);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, value);
    }
    void address(DWORD value)
    {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, value);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, value);
    }
    void select_format(int format)
    {
        device->SetFVF(FORMATS[format].fvf);
        device->SetVertexShader(nullptr);
        device->SetStreamSource(0, vertices[format], 0, FORMATS[format].stride);
    }
    void draw_mesh(int, int mesh) { device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, mesh * 4, 4, mesh * 6, 2); }
    void select_screen_format()
    {
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetVertexShader(nullptr);
    }
};

// Copies the pixels row by row without the padding a pitch may add, so two results can be compared
// as vectors. If the surface can't be had or locked, the result is empty.
std::vector<DWORD> back_buffer(IDirect3DDevice8* device)
{
    std::vector<DWORD> pixels;
    IDirect3DSurface8* surface = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
    D3DLOCKED_RECT locked;
    if (surface && surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
        for (UINT y = 0; y < HEIGHT; ++y) {
            const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
            pixels.insert(pixels.end(), row, row + WIDTH);
        }
        surface->UnlockRect();
    }
    if (surface)
        surface->Release();
    return pixels;
}

template <class Api>
double timed_frame(Api& api)
{
    // start() is inside the timed span, so its state calls count for both paths. No Present
    // follows, which leaves the frame in the back buffer for back_buffer() to read.
    const auto start = std::chrono::steady_clock::now();
    api.start();
    draw_frame(api);
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FacadeAgainstDirect(benchmark::State& state)
{
    // The last 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = bench_proc;
    window_class.lpszClassName = "D3D8BENCH";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(1920, 1080);
    HWND hwnd = CreateWindowExA(0, "D3D8BENCH", "bench", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    IDirect3D8* d3d = Direct3DCreate8(D3D8_SDK_VERSION);
    // Zeroing leaves Windowed false: fullscreen mode, whose size comes from the back buffer, not
    // from the 320x240 window.
    D3DPRESENT_PARAMETERS8 params = {};
    params.BackBufferWidth = WIDTH;
    params.BackBufferHeight = HEIGHT;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_FLIP;
    params.hDeviceWindow = hwnd;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Direct3D refuses to lock a back buffer made without this flag, and back_buffer() depends on
    // the lock.
    params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice8* device = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device) !=
                    D3D_OK) {
        state.SkipWithError("no device");
        if (d3d)
            d3d->Release();
        window_close_all();
        return;
    }
    Facade facade;
    facade.make(device);
    Direct direct;
    direct.make(d3d8_wrapped_device(device));

    // The facade's pixels must be read before the direct frame overwrites the shared back buffer.
    timed_frame(facade);
    const std::vector<DWORD> facade_pixels = back_buffer(device);
    timed_frame(direct);
    if (back_buffer(device) != facade_pixels)
        state.SkipWithError("the facade and the direct calls draw different frames");

    double facade_seconds = 0, direct_seconds = 0;
    for (auto _ : state) {
        const double f = timed_frame(facade);
        const double d = timed_frame(direct);
        facade_seconds += f;
        direct_seconds += d;
        state.SetIterationTime(f + d);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["facade_ms"] = facade_seconds * 1000 / frames;
    state.counters["direct_ms"] = direct_seconds * 1000 / frames;
    // The frame count cancels out of this ratio of totals: 0.3 s against 0.25 s gives 1.2. A zero
    // direct time gives 0 instead of a division by zero.
    state.counters["facade_over_direct"] = direct_seconds > 0 ? facade_seconds / direct_seconds : 0;

    // Resources go before the device that made them, the device before its Direct3D object, and
    // the window last.
    release_resources(facade);
    release_resources(direct);
    device->Release();
    d3d->Release();
    window_close_all();
}

} // namespace

// Without UseManualTime the times given to SetIterationTime would not be the ones reported.
BENCHMARK(BM_FacadeAgainstDirect)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
