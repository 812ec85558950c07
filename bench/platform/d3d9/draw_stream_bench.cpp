// The stand-in against hand-written GL 3.3 on the same work, in one run:
// (a) a stream of small indexed draws with state changes between them,
// (b) one frame of about 2,000 textured lit triangles at 800x600 and 1280x1024.
// Each iteration is one frame, finished with glFinish so the drawing counts;
// both sides get one warm-up frame, and before timing the stand-in's picture
// is compared with hand-written GL's.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/d3d9_pixels.h"
#include "bench/gl_pixels.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_test_hooks.h"

namespace {

// Laid out by stream_frame as 20 columns by 10 rows, so a higher count adds rows past the grid's
// 10 and moves quads up out of the picture.
constexpr int STREAM_DRAWS = 200;
constexpr int GRID = 32;  // 32 x 32 cells x 2 = 2,048 triangles

// Eight packed floats, 32 bytes, in the order that D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
// demands. RawGl::open spells out the same layout as byte offsets 0, 12 and 24, so a change here
// must be made in both places.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

LRESULT CALLBACK bench_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND open_window()
{
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Closing the windows forgets the class, so each run registers it again.
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = bench_proc;
    window_class.lpszClassName = "D3D9BENCH";
    RegisterClassA(&window_class);
    window_test_set_desktop_size(1920, 1080);
    HWND hwnd = CreateWindowExA(0, "D3D9BENCH", "bench", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Appends to both vectors, which the callers pass in empty; the indices count from vertex 0, so
// they would be wrong after earlier content. The 33 x 33 = 1,089 vertices fit 16-bit indices,
// which a GRID of 256 or more would overflow.
void grid_mesh(std::vector<LitVertex>& vertices, std::vector<uint16_t>& indices)
{
    for (int y = 0; y <= GRID; ++y)
        for (int x = 0; x <= GRID; ++x) {
            // Runs from -1 to 1 across the grid: x = 0 gives -1, 16 gives 0 and 32 gives 1. With
            // an identity world matrix the mesh therefore fills the whole picture.
            float fx = -1.0f + 2.0f * x / GRID, fy = -1.0f + 2.0f * y / GRID;
            // The normals are a little longer than 1 and vary from vertex to vertex. Neither side
            // normalizes them, so the lighting agrees only as long as that stays true of both.
            float nz = -1.0f, nx = 0.3f * std::sin(fx * 3), ny = 0.3f * std::cos(fy * 3);
            vertices.push_back({fx, fy, 0.5f, nx, ny, nz, (float)x / GRID, (float)y / GRID});
        }
    for (int y = 0; y < GRID; ++y)
        for (int x = 0; x < GRID; ++x) {
            // The cell's corners, with c and d one row of 33 vertices further on. Cell (0, 0) has
            // a = 0, b = 1, c = 33, d = 34 and gives the triangles 0, 1, 33 and 1, 34, 33; these
            // first six indices are also the quad that stream_frame draws.
            uint16_t a = (uint16_t)(y * (GRID + 1) + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + GRID + 1),
                     d = (uint16_t)(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
}

// Squares of 8 x 8 texels: the row's and the column's square numbers are added, and an odd sum
// takes a. Texel 0 gives 0 + 0, so b; texel 8 gives 0 + 1, so a; texel 512, the start of row 8,
// gives 1 + 0, so a again.
std::vector<DWORD> checker_texels(DWORD a, DWORD b)
{
    std::vector<DWORD> texels(64 * 64);
    for (int i = 0; i < 64 * 64; ++i)
        texels[i] = ((i / 64 / 8 + i % 64 / 8) & 1) ? a : b;
    return texels;
}

// ---- The stand-in ----

struct StandIn {
    HWND hwnd = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* textures[2] = {};
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;

    // Sets up once all the state that the frames leave alone, so a timed frame pays only for its
    // own calls. A false return can leave a window or a Direct3D object behind, so the caller must
    // run close() after failure too.
    bool open(UINT width, UINT height)
    {
        hwnd = open_window();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params = {};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        // No alpha channel is kept, which matches the GL_RGB8 texture that RawGl draws into.
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.hDeviceWindow = hwnd;
        // With an automatic depth buffer, Direct3D 9 starts with the depth test on; RawGl has to
        // enable its own.
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                      &device) != D3D_OK)
            return false;
        for (int t = 0; t < 2; ++t) {
            device->CreateTexture(64, 64, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &textures[t], nullptr);
            std::vector<DWORD> texels = checker_texels(t ? 0xff2040c0 : 0xffc04020, 0xffffffff);
            D3DLOCKED_RECT locked;
            textures[t]->LockRect(0, &locked, nullptr, 0);
            // Copied row by row because Pitch, the distance in bytes between rows, may be more
            // than the 256 bytes of one row.
            for (int y = 0; y < 64; ++y)
                memcpy((BYTE*)locked.pBits + y * locked.Pitch, &texels[y * 64], 64 * 4);
            textures[t]->UnlockRect(0);
        }
        std::vector<LitVertex> mesh;
        std::vector<uint16_t> order;
        grid_mesh(mesh, order);
        device->CreateVertexBuffer((UINT)(mesh.size() * sizeof(LitVertex)), D3DUSAGE_WRITEONLY,
                                   D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, D3DPOOL_MANAGED, &vertices, nullptr);
        device->CreateIndexBuffer((UINT)(order.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                  &indices, nullptr);
        void* p = nullptr;
        vertices->Lock(0, 0, &p, 0);
        memcpy(p, mesh.data(), mesh.size() * sizeof(LitVertex));
        vertices->Unlock();
        indices->Lock(0, 0, &p, 0);
        memcpy(p, order.data(), order.size() * 2);
        indices->Unlock();
        // No view or projection matrix is set, and both start as identity, so the world matrix
        // alone takes vertices to clip space, as in the GL vertex shader.
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        device->SetStreamSource(0, vertices, 0, sizeof(LitVertex));
        device->SetIndices(indices);
        // Direct3D culls counter-clockwise triangles by default, and grid_mesh winds its triangles
        // that way with y up, so without this nothing would be drawn. GL starts with culling off.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Direct3D's default is point sampling, while the GL side filters linearly.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        // White diffuse and ambient, no specular or emissive: the lit colour is just the ambient
        // term plus the light's, which is the sum the GL shader computes. The diffuse alpha of 1
        // is also the alpha of the result.
        D3DMATERIAL9 material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
        device->SetMaterial(&material);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        // The direction in which the light travels. The GL shader wants the vector towards the
        // light, so RawGl::open uses the negated values.
        light.Direction = {0.2f, -0.3f, 1.0f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        // 0x20 is 32, the 32.0 / 255.0 in the GL vertex shader; change the two together.
        device->SetRenderState(D3DRS_AMBIENT, 0x00202020);
        return true;
    }

    // Copes with an open() that stopped early, since members not yet created are still null.
    // Everything made from the device goes before the device, and the windows go last.
    void close()
    {
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
        if (indices)
            indices->Release();
        if (vertices)
            vertices->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        window_close_all();
    }

    // The texture changes at each draw and blending at every second one, so four draws run through
    // all the combinations. Blending starts as ONE, ZERO in Direct3D, which writes the source
    // unchanged: the switch costs a state change but leaves the picture alone.
    void stream_frame()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < STREAM_DRAWS; ++i) {
            // Draw 21 is column 1, row 1: x = -0.9 + 0.09 = -0.81 and y = -0.9 + 0.18 = -0.72.
            // Scaled by 0.1, one grid cell covers about 2.5 x 1.9 pixels at 800x600, so the cost
            // lies in the calls and not in filling pixels.
            float s = 0.1f, x = -0.9f + 1.8f * (i % 20) / 20, y = -0.9f + 1.8f * (i / 20) / 10;
            D3DMATRIX world = {{{s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, x, y, 0, 1}}};
            device->SetTransform(D3DTS_WORLD, &world);
            device->SetTexture(0, textures[i & 1]);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, (i & 2) ? TRUE : FALSE);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        device->EndScene();
        glFinish();
    }

    // Sets no world matrix and relies on the device's initial identity. After stream_frame on the
    // same device it would draw with the last quad's matrix, so a StandIn should be kept to one
    // kind of work.
    void mesh_frame()
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        device->SetTexture(0, textures[0]);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (GRID + 1) * (GRID + 1), 0, GRID * GRID * 2);
        device->EndScene();
        glFinish();
    }
};

// ---- The same work in hand-written GL ----

const char* GL_VERTEX =
    "#version 330 core\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec3 normal;\n"
    "layout(location = 2) in vec2 uv;\n"
    "uniform mat4 world;\n"
    "uniform vec3 light;\n"
    "out vec4 color;\n"
    "out vec2 tex;\n"
    "void main() {\n"
    "  gl_Position = world * vec4(position, 1.0);\n"
    "  color = vec4(clamp(vec3(32.0 / 255.0) + vec3(max(dot(normal, light), 0.0)), 0.0, 1.0), 1.0);\n"
    "  tex = uv;\n"
    "}\n";

// Texture times lit colour, which is what Direct3D's first texture stage does by default.
const char* GL_FRAGMENT =
    "#version 330 core\n"
    "in vec4 color;\n"
    "in vec2 tex;\n"
    "uniform sampler2D s0;\n"
    "out vec4 result;\n"
    "void main() { result = texture(s0, tex) * color; }\n";

struct RawGl {
    HWND hwnd = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0, color = 0, depth = 0, program = 0, vao = 0, buffers[2] = {}, textures[2] = {};
    GLint world = -1;
    int width = 0, height = 0;

    bool open(int w, int h)
    {
        width = w;
        height = h;
        hwnd = open_window();
        // SDL reads these attributes when it creates the context, so they must be set before that
        // call.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        context = SDL_GL_CreateContext(window_sdl_handle(hwnd));
        if (!context)
            return false;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glViewport(0, 0, w, h);
        GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(vs, 1, &GL_VERTEX, nullptr);
        glShaderSource(fs, 1, &GL_FRAGMENT, nullptr);
        glCompileShader(vs);
        glCompileShader(fs);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        // The program must be in use before any glUniform call, here and in the frames; it stays
        // in use from here on.
        glUseProgram(program);
        world = glGetUniformLocation(program, "world");
        float light[3] = {-0.2f, 0.3f, -1.0f};
        // Direct3D normalizes a light's direction itself; here it is done by hand. The length is
        // the square root of 0.04 + 0.09 + 1, about 1.063.
        float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
        glUniform3f(glGetUniformLocation(program, "light"), light[0] / length, light[1] / length, light[2] / length);
        std::vector<LitVertex> mesh;
        std::vector<uint16_t> order;
        grid_mesh(mesh, order);
        glGenVertexArrays(1, &vao);
        // Bound before the buffers because the vertex array records the index buffer binding and
        // the attribute pointers; the draws then need no further setup.
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(mesh.size() * sizeof(LitVertex)), mesh.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(order.size() * 2), order.data(), GL_STATIC_DRAW);
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), (void*)0);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), (void*)12);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(LitVertex), (void*)24);
        glGenTextures(2, textures);
        for (int t = 0; t < 2; ++t) {
            std::vector<DWORD> texels = checker_texels(t ? 0xff2040c0 : 0xffc04020, 0xffffffff);
            glBindTexture(GL_TEXTURE_2D, textures[t]);
            // This format and type read each DWORD as 0xAARRGGBB on any byte order, the layout of
            // D3DFMT_X8R8G8B8, and GL_RGB8 drops the alpha.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
            // GL's default minifying filter wants mipmaps. With level 0 alone, this filter and the
            // maximum level below keep the texture complete; an incomplete one samples as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        glEnable(GL_DEPTH_TEST);
        // Direct3D's default comparison, where GL's own is GL_LESS.
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_ONE, GL_ZERO);
        // Also catches a shader that failed to compile or link, because glUseProgram raises an
        // error for a program that isn't linked.
        return glGetError() == GL_NO_ERROR;
    }

    // The GL objects are deleted while their context still exists, and the context before its
    // window. Without a context there are no objects, and no GL call is made.
    void close()
    {
        if (context) {
            glDeleteTextures(2, textures);
            glDeleteBuffers(2, buffers);
            glDeleteVertexArrays(1, &vao);
            glDeleteProgram(program);
            glDeleteRenderbuffers(1, &depth);
            glDeleteTextures(1, &color);
            glDeleteFramebuffers(1, &framebuffer);
            SDL_GL_DeleteContext(context);
        }
        window_close_all();
    }

    void stream_frame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < STREAM_DRAWS; ++i) {
            float s = 0.1f, x = -0.9f + 1.8f * (i % 20) / 20, y = -0.9f + 1.8f * (i / 20) / 10;
            const float m[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
            glUniformMatrix4fv(world, 1, GL_FALSE, m);
            glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
            if (i & 2)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

    void mesh_frame()
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(world, 1, GL_FALSE, m);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glDrawElements(GL_TRIANGLES, GRID * GRID * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
};

// How far the stand-in's picture may be from hand-written GL's: each pixel
// within 16/255 of the anchor's pixels around it, but for at most 0.5% of
// the pixels. The stand-in lights and filters in its own shaders, and puts
// pixel centres half a pixel off GL's as Direct3D 9 does: filtered texels
// move by up to 13/255 and one row of quad edges falls on the next row.
constexpr int PICTURE_TOLERANCE = 16;
// At 800x600 this allows 2,400 pixels, at 1280x1024 it allows 6,553.
constexpr double PICTURE_PIXELS_OFF = 0.005;

enum class Work { Stream, Mesh };

// Hand-written GL's picture of one frame of the work.
std::vector<uint8_t> raw_gl_picture(Work work, int width, int height)
{
    RawGl gl;
    std::vector<uint8_t> pixels;
    // When open fails the returned picture is empty; close runs either way.
    if (gl.open(width, height)) {
        work == Work::Stream ? gl.stream_frame() : gl.mesh_frame();
        // Must come before close, which deletes the framebuffer.
        pixels = bench_read_pixels(gl.framebuffer, width, height);
    }
    gl.close();
    return pixels;
}

// The stand-in's frame against hand-written GL's picture: the same within
// the tolerance, and something drawn.
bool same_picture(benchmark::State& state, StandIn& d3d, const std::vector<uint8_t>& anchor, Work work, int width,
                  int height)
{
    work == Work::Stream ? d3d.stream_frame() : d3d.mesh_frame();
    const std::vector<uint8_t> ours = bench_back_buffer_pixels(d3d.device, width, height);
    const size_t off = bench_pixels_off(ours, anchor, width, height, PICTURE_TOLERANCE);
    state.counters["pixels_off"] = double(off);
    // The check for lit pixels is needed because two black pictures would agree perfectly.
    return bench_same_output(state, double(off) <= PICTURE_PIXELS_OFF * width * height && bench_lit_pixels(ours) > 0,
                             "every pixel but 0.5% within 16/255 of hand-written GL's around it, and something "
                             "drawn (" + std::to_string(off) + " pixels off)");
}

void stand_in_frames(benchmark::State& state, Work work, int width, int height)
{
    // The anchor's picture first: closing its window closes every window.
    const std::vector<uint8_t> anchor = raw_gl_picture(work, width, height);
    StandIn d3d;
    if (!d3d.open((UINT)width, (UINT)height)) {
        state.SkipWithError("no device");
        d3d.close();
        return;
    }
    // The comparison frame is also the warm-up frame.
    if (same_picture(state, d3d, anchor, work, width, height)) {
        // Read after the warm-up frame, so programs linked for that frame don't count. The counter
        // is the total over all the timed frames of the run, and 0 means that none had to link a
        // program.
        UINT linked = d3d9_programs_linked(d3d.device);
        for (auto _ : state)
            work == Work::Stream ? d3d.stream_frame() : d3d.mesh_frame();
        state.counters["programs_built_in_steady_frames"] = d3d9_programs_linked(d3d.device) - linked;
    }
    d3d.close();
}

// The same course as stand_in_frames but without a comparison, since this side is the reference.
void raw_gl_frames(benchmark::State& state, Work work, int width, int height)
{
    RawGl gl;
    if (!gl.open(width, height)) {
        state.SkipWithError("no context");
        gl.close();
        return;
    }
    work == Work::Stream ? gl.stream_frame() : gl.mesh_frame();  // the same warm-up frame
    for (auto _ : state)
        work == Work::Stream ? gl.stream_frame() : gl.mesh_frame();
    gl.close();
}

void BM_StandInDrawStream(benchmark::State& state)
{
    stand_in_frames(state, Work::Stream, 800, 600);
}

void BM_RawGlDrawStream(benchmark::State& state)
{
    raw_gl_frames(state, Work::Stream, 800, 600);
}

// The two ranges are the width and height given by Args at the registration below.
void BM_StandInLitMesh(benchmark::State& state)
{
    stand_in_frames(state, Work::Mesh, (int)state.range(0), (int)state.range(1));
}

void BM_RawGlLitMesh(benchmark::State& state)
{
    raw_gl_frames(state, Work::Mesh, (int)state.range(0), (int)state.range(1));
}

// The initializers run these calls at start-up. The names are plain strings, so renaming a
// benchmark function means changing them here by hand.
const bool stream_paired = bench_compare("BM_StandInDrawStream", "BM_RawGlDrawStream");
const bool mesh_paired = bench_compare("BM_StandInLitMesh", "BM_RawGlLitMesh");

}  // namespace

BENCHMARK(BM_StandInDrawStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGlDrawStream)->Unit(benchmark::kMicrosecond);
// Each Args pair is a separate benchmark; both sides need the same list so that each size has its
// counterpart.
BENCHMARK(BM_StandInLitMesh)->Args({800, 600})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawGlLitMesh)->Args({800, 600})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
