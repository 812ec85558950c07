#include <cmath>
#include <cstring>

#include "tests/platform/d3d9/d3d9_fixture.h"

namespace {

using Lighting = DeviceFixture;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
};

// A triangle round the centre of the target whose corners are equally far
// from the axis, so that every corner is lit alike and the centre pixel shows it.
void draw_lit_triangle(IDirect3DDevice9* device, bool vertex_color)
{
    const float r = 0.5f, s = 0.4330127f;
    LitVertex v[3] = {{0, r, 0.5f, 0, 0, -1, 0xff00ff00},
                      {s, -0.25f, 0.5f, 0, 0, -1, 0xff00ff00},
                      {-s, -0.25f, 0.5f, 0, 0, -1, 0xff00ff00}};
    if (vertex_color) {
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(LitVertex));
        return;
    }
    struct Plain {
        float x, y, z, nx, ny, nz;
    } p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = {v[i].x, v[i].y, v[i].z, v[i].nx, v[i].ny, v[i].nz};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, p, sizeof(Plain));
}

TEST_F(Lighting, DirectionalAndPointLightsFollowTheDirect3DModel)
{
    enum Kind { NONE, DIRECTIONAL, POINT };
    struct Case {
        const char* name;
        Kind kind;
        D3DVECTOR vector;  // direction or position
        float range, attenuation1;
        DWORD ambient;
        bool specular, vertex_color, color_vertex;
        DWORD expected;
    } cases[] = {
        {"head-on", DIRECTIONAL, {0, 0, 1}, 0, 0, 0, false, false, true, 0xff8040},
        {"sixty degrees", DIRECTIONAL, {0, 0.8660254f, 0.5f}, 0, 0, 0, false, false, true, 0x804020},
        {"from behind", DIRECTIONAL, {0, 0, -1}, 0, 0, 0, false, false, true, 0x000000},
        // Material times N.L = 1/d times 1/(1 + 0.5 d), with d = sqrt(1.25).
        {"point", POINT, {0, 0, -0.5f}, 10, 0.5f, 0, false, false, true, 0x924925},
        {"point out of range", POINT, {0, 0, -0.5f}, 1.0f, 0.5f, 0, false, false, true, 0x000000},
        {"ambient only", NONE, {0, 0, 0}, 0, 0, 0x00404040, false, false, true, 0x404040},
        {"specular", DIRECTIONAL, {0, 0, 1}, 0, 0, 0, true, false, true, 0xff80ff},
        {"vertex colour", DIRECTIONAL, {0, 0, 1}, 0, 0, 0, false, true, true, 0x00ff00},
        {"material colour", DIRECTIONAL, {0, 0, 1}, 0, 0, 0, false, true, false, 0xff8040},
    };
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    D3DMATERIAL9 material = {};
    material.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.Ambient = {1, 1, 1, 1};
    material.Specular = {0, 0, 1, 1};
    material.Power = 10;
    device->SetMaterial(&material);
    for (const Case& c : cases) {
        D3DLIGHT9 light = {};
        light.Diffuse = {1, 1, 1, 0};
        light.Specular = {1, 1, 1, 0};
        if (c.kind == DIRECTIONAL) {
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Direction = c.vector;
        } else {
            light.Type = D3DLIGHT_POINT;
            light.Position = c.vector;
            light.Range = c.range;
            light.Attenuation0 = 1.0f;
            light.Attenuation1 = c.attenuation1;
        }
        // A high slot, as the renderer's table uses.
        device->SetLight(700, &light);
        device->LightEnable(700, c.kind != NONE);
        device->SetRenderState(D3DRS_AMBIENT, c.ambient);
        device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
        device->SetRenderState(D3DRS_COLORVERTEX, c.color_vertex);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        draw_lit_triangle(device, c.vertex_color);
        EXPECT_TRUE(near_color(pixel(WIDTH / 2, HEIGHT / 2), c.expected, 2)) << c.name;
    }
}

TEST_F(Lighting, TransformsApplyWorldViewProjectionAsRowVectors)
{
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // World moves right by 0.5, view scales by 0.5, projection moves down by 0.5: the
    // order matters, so only p * world * view * projection lands at (0.25, -0.5).
    D3DMATRIX world = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1}}};
    D3DMATRIX view = {{{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    D3DMATRIX projection = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.5f, 0, 1}}};
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    struct {
        float x, y, z;
        D3DCOLOR color;
    } v[3] = {{-0.1f, -0.1f, 0.5f, 0xffffffff}, {0.1f, -0.1f, 0.5f, 0xffffffff}, {0, 0.1f, 0.5f, 0xffffffff}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    // Clip (0.25, -0.5) is pixel (40, 36) of 64x48.
    EXPECT_EQ(pixel(40, 36), 0xffffffu);
    EXPECT_EQ(pixel(32, 24), 0u);
    // Depth runs over [0, w]: z = 1.5 is beyond the far plane, z = 0 on the near one.
    for (auto& vertex : v)
        vertex.z = 1.5f;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    EXPECT_EQ(pixel(40, 36), 0u);
    for (auto& vertex : v)
        vertex.z = 0.0f;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]);
    EXPECT_EQ(pixel(40, 36), 0xffffffu);
}

TEST_F(Lighting, TweeningBlendsTheTwoStreams)
{
    // The fixed-function tween layout: stream 1 carries the second key frame.
    D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
        {1, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    auto triangle = [](float cx, Vertex* out) {
        out[0] = {cx - 0.15f, -0.3f, 0.5f, 0, 0, -1, 0, 0};
        out[1] = {cx - 0.15f, 0.3f, 0.5f, 0, 0, -1, 0, 0};
        out[2] = {cx + 0.25f, 0, 0.5f, 0, 0, -1, 0, 0};
    };
    IDirect3DVertexBuffer9* frames[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(device->CreateVertexBuffer(3 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &frames[i],
                                             nullptr),
                  D3D_OK);
        void* p = nullptr;
        frames[i]->Lock(0, 0, &p, 0);
        triangle(i == 0 ? -0.7f : 0.7f, (Vertex*)p);
        frames[i]->Unlock();
        device->SetStreamSource(i, frames[i], 0, sizeof(Vertex));
    }
    device->SetVertexDeclaration(declaration);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    // Pixels under the first frame, halfway and the second frame.
    const UINT columns[3] = {10, 32, 54};
    struct Case {
        float t;
        int covered;
    } cases[] = {{0.0f, 0}, {0.5f, 1}, {1.0f, 2}};
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_TWEENFACTOR, float_bits(c.t));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pixel(columns[i], HEIGHT / 2) == 0xffffffu, i == c.covered) << "t " << c.t << " column " << i;
    }
    // Without tweening, stream 0 alone is drawn.
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(pixel(columns[0], HEIGHT / 2), 0xffffffu);
    for (IDirect3DVertexBuffer9* frame : frames)
        frame->Release();
    declaration->Release();
}

}  // namespace
