// Pixels drawn through the facade equal the same drawn with the matching
// Direct3D 9 calls on the wrapped device.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace {

using FacadePixels = Device8Fixture;

struct ColouredVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD COLOURED_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x142

struct PositionNormal {
    float x, y, z;
    float nx, ny, nz;
};

// World, view and projection identity: positions are clip coordinates.
void flat_states(IDirect3DDevice9* device)
{
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

TEST_F(FacadePixels, ColouredTriangleByVertexFormat)
{
    const ColouredVertex triangle[3] = {{-0.8f, -0.6f, 0.5f, 0xffff8000, 0, 0},
                                        {0.7f, -0.5f, 0.5f, 0xff00ff40, 1, 0},
                                        {-0.2f, 0.9f, 0.5f, 0xff2040ff, 0, 1}};
    flat_states(device9());
    IDirect3DVertexBuffer8* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof triangle, D3DUSAGE_WRITEONLY, COLOURED_FVF, D3DPOOL_MANAGED, &buffer),
              D3D_OK);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, sizeof triangle, &data, 0), D3D_OK);
    memcpy(data, triangle, sizeof triangle);
    buffer->Unlock();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetVertexShader(COLOURED_FVF);
    device->SetStreamSource(0, buffer, sizeof(ColouredVertex));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    const std::vector<DWORD> facade = back_buffer_pixels();

    IDirect3DDevice9* direct = device9();
    direct->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    direct->SetFVF(COLOURED_FVF);
    direct->SetVertexShader(nullptr);
    direct->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColouredVertex));
    const std::vector<DWORD> expected = back_buffer_pixels();

    ASSERT_EQ(facade.size(), static_cast<size_t>(WIDTH * HEIGHT));
    EXPECT_EQ(facade, expected);
    EXPECT_NE(facade[HEIGHT / 2 * WIDTH + WIDTH / 2], 0u) << "the triangle covers the centre";
    buffer->Release();
}

TEST_F(FacadePixels, TweenedMeshThroughADeclarationOnlyShader)
{
    // Stream 0 is a square on the left, stream 1 the same square on the
    // right: halfway between them it covers the centre only.
    const PositionNormal left[4] = {{-1.0f, -0.25f, 0.5f, 0, 0, -1},
                                    {-0.5f, -0.25f, 0.5f, 0, 0, -1},
                                    {-1.0f, 0.25f, 0.5f, 0, 0, -1},
                                    {-0.5f, 0.25f, 0.5f, 0, 0, -1}};
    PositionNormal right[4];
    for (int i = 0; i < 4; ++i) {
        right[i] = left[i];
        right[i].x += 1.5f;
    }
    flat_states(device9());
    IDirect3DVertexBuffer8* streams[2] = {};
    const PositionNormal* contents[2] = {left, right};
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(device->CreateVertexBuffer(sizeof left, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &streams[s]),
                  D3D_OK);
        BYTE* data = nullptr;
        streams[s]->Lock(0, 0, &data, 0);
        memcpy(data, contents[s], sizeof left);
        streams[s]->Unlock();
    }
    const DWORD declaration[] = {D3DVSD_STREAM(0),
                                 D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                                 D3DVSD_STREAM(1),
                                 D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3),
                                 D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
                                 D3DVSD_END()};
    DWORD handle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &handle, 0), D3D_OK);
    const float half = 0.5f;
    DWORD half_bits;
    memcpy(&half_bits, &half, sizeof half_bits);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    device->SetRenderState(D3DRS_TWEENFACTOR, half_bits);
    device->SetVertexShader(handle);
    device->SetStreamSource(0, streams[0], sizeof(PositionNormal));
    device->SetStreamSource(1, streams[1], sizeof(PositionNormal));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    const std::vector<DWORD> facade = back_buffer_pixels();

    IDirect3DDevice9* direct = device9();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 1},
                                          {1, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 1},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* tween = nullptr;
    ASSERT_EQ(direct->CreateVertexDeclaration(elements, &tween), D3D_OK);
    direct->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    direct->SetVertexDeclaration(tween);
    direct->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    const std::vector<DWORD> expected = back_buffer_pixels();
    direct->SetVertexDeclaration(nullptr);
    tween->Release();

    EXPECT_EQ(facade, expected);
    ASSERT_EQ(facade.size(), static_cast<size_t>(WIDTH * HEIGHT));
    EXPECT_EQ(facade[HEIGHT / 2 * WIDTH + WIDTH / 2], 0xffffffu) << "halfway covers the centre";
    EXPECT_EQ(facade[HEIGHT / 2 * WIDTH + 2], 0u) << "stream 0 alone is not drawn";
    device->DeleteVertexShader(handle);
    streams[0]->Release();
    streams[1]->Release();
}

} // namespace
