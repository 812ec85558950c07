// Each Direct3D 8 call of the facade against the Direct3D 9 calls it makes,
// the adapter calls over an injected adapter, and wrapper identity and counts.
#include <cstring>
#include <functional>
#include <string>

#include "tests/platform/d3d8/d3d8_fixture.h"

namespace {

using Facade = Device8Fixture;

std::string float_word(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits);
}

TEST_F(Facade, EachCallMakesItsDirect3D9Calls)
{
    IDirect3DSurface8* colour = nullptr;
    IDirect3DSurface8* depth = nullptr;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&colour), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vertices), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()};
    DWORD handle = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, nullptr, &handle, 0), D3D_OK);
    EXPECT_EQ(handle & 1, 1u) << "handles never equal an FVF code";

    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
        std::vector<std::string> direct3d9;
    };
    const Case cases[] = {
        {"target with a null colour keeps the colour and sets depth",
         [&] { return device->SetRenderTarget(nullptr, depth); }, D3D_OK, {"SetDepthStencilSurface(obj)"}},
        {"target with a null depth detaches depth", [&] { return device->SetRenderTarget(colour, nullptr); }, D3D_OK,
         {"SetRenderTarget(0, obj)", "SetDepthStencilSurface(null)"}},
        {"vertex shader handle", [&] { return device->SetVertexShader(handle); }, D3D_OK,
         {"SetVertexDeclaration(obj)", "SetVertexShader(null)"}},
        {"vertex shader FVF", [&] { return device->SetVertexShader(0x142); }, D3D_OK,
         {"SetFVF(322)", "SetVertexShader(null)"}},
        {"unknown handle", [&] { return device->SetVertexShader(handle + 2); }, D3DERR_INVALIDCALL, {}},
        {"indices with a base vertex", [&] { return device->SetIndices(indices, 5); }, D3D_OK, {"SetIndices(obj)"}},
        {"stream without offset", [&] { return device->SetStreamSource(1, vertices, 32); }, D3D_OK,
         {"SetStreamSource(1, obj, 0, 32)"}},
        {"z bias as depth bias", [&] { return device->SetRenderState(D3DRS_ZBIAS, 3); }, D3D_OK,
         {"SetRenderState(195, " + float_word(-3.0f / 65536.0f) + ")"}},
        {"edge antialias as line antialias", [&] { return device->SetRenderState(D3DRS_EDGEANTIALIAS, 1); }, D3D_OK,
         {"SetRenderState(176, 1)"}},
        {"shared render state", [&] { return device->SetRenderState(D3DRS_LIGHTING, 0); }, D3D_OK,
         {"SetRenderState(137, 0)"}},
        {"address u", [&] { return device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP); }, D3D_OK,
         {"SetSamplerState(1, 1, 3)"}},
        {"address v", [&] { return device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP); }, D3D_OK,
         {"SetSamplerState(0, 2, 1)"}},
        {"mag filter", [&] { return device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR); }, D3D_OK,
         {"SetSamplerState(0, 5, 2)"}},
        {"min filter", [&] { return device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_POINT); }, D3D_OK,
         {"SetSamplerState(1, 6, 1)"}},
        {"mip filter", [&] { return device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE); }, D3D_OK,
         {"SetSamplerState(0, 7, 0)"}},
        {"shared stage state", [&] { return device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE); },
         D3D_OK, {"SetTextureStageState(1, 1, 4)"}},
        {"back buffer without swap chain",
         [&] {
             IDirect3DSurface8* surface = nullptr;
             HRESULT result = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
             surface->Release();
             return result;
         },
         // The back buffer is the colour target already wrapped: its second
         // Direct3D 9 reference goes back at once.
         D3D_OK, {"GetBackBuffer(0, 0, 0)", "AddRef(surface)", "Release(surface)"}},
        {"present", [&] { return device->Present(nullptr, nullptr, nullptr, nullptr); }, D3D_OK,
         {"Present(null, null, null, null)"}},
        {"depth surface with quality 0, no discard",
         [&] {
             IDirect3DSurface8* surface = nullptr;
             HRESULT result = device->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &surface);
             surface->Release();
             return result;
         },
         D3D_OK, {"CreateDepthStencilSurface(16, 16, 80, 0, 0, 0, null)", "Release(surface)"}},
        {"exact buffer lock",
         [&] {
             BYTE* data = nullptr;
             HRESULT result = vertices->Lock(0, 72, &data, 0);
             vertices->Unlock();
             return result;
         },
         D3D_OK, {"Lock(0, 72, 0)", "Unlock()"}},
    };
    for (const Case& c : cases) {
        d3d9_trace_clear();
        d3d9_trace_enable(true);
        EXPECT_EQ(c.call(), c.result) << c.what;
        d3d9_trace_enable(false);
        EXPECT_EQ(d3d9_trace_calls(), c.direct3d9) << c.what;
    }

    // Indexed draws carry the base vertex given with the indices.
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, vertices, 24);
    device->SetIndices(indices, 1);
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1);
    d3d9_trace_enable(false);
    ASSERT_FALSE(d3d9_trace_calls().empty());
    EXPECT_EQ(d3d9_trace_calls().back(), "DrawIndexedPrimitive(4, 1, 0, 3, 0, 1)");

    EXPECT_EQ(device->DeleteVertexShader(handle), D3D_OK);
    EXPECT_EQ(device->DeleteVertexShader(handle), D3DERR_INVALIDCALL);
    indices->Release();
    vertices->Release();
    depth->Release();
    colour->Release();
}

TEST_F(Facade, VertexShaderZeroStopsDrawsUntilAValidValue)
{
    const float triangle[3][4] = {{0, 0, 0.5f, 1}, {10, 0, 0.5f, 1}, {0, 10, 0.5f, 1}};
    EXPECT_EQ(device->SetVertexShader(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShader(D3DFVF_XYZRHW), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3D_OK);
    // A shader function is refused: only declarations are made.
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3), D3DVSD_END()};
    const DWORD function[] = {0xFFFE0101, 0x0000FFFF};
    DWORD handle = 0;
    EXPECT_EQ(device->CreateVertexShader(declaration, function, &handle, 0), D3DERR_INVALIDCALL);
}

TEST_F(Facade, TheSameDirect3D9ObjectComesBackAsTheSameWrapper)
{
    IDirect3DSurface8* first = nullptr;
    IDirect3DSurface8* second = nullptr;
    ASSERT_EQ(device->GetRenderTarget(&first), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(&second), D3D_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(count_of(first), 2u);
    IDirect3DSurface8* back_buffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back_buffer), D3D_OK);
    EXPECT_EQ(back_buffer, first);
    back_buffer->Release();
    second->Release();
    first->Release();

    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    IDirect3DSurface8* level_again = nullptr;
    texture->GetSurfaceLevel(0, &level);
    texture->GetSurfaceLevel(0, &level_again);
    EXPECT_EQ(level, level_again);
    level_again->Release();
    level->Release();

    // GetTexture returns the wrapper that was set, with a reference added.
    device->SetTexture(1, texture);
    IDirect3DBaseTexture8* bound = nullptr;
    ASSERT_EQ(device->GetTexture(1, &bound), D3D_OK);
    EXPECT_EQ(bound, texture);
    EXPECT_EQ(count_of(texture), 2u);
    bound->Release();
    IDirect3DBaseTexture8* none = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    ASSERT_EQ(device->GetTexture(0, &none), D3D_OK);
    EXPECT_EQ(none, nullptr);
    device->SetTexture(1, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(Facade, ResetKeepsNoDefaultPoolObjectOfItsOwn)
{
    // Bindings made through the facade are the device's own: Reset succeeds
    // once the caller has released what it holds.
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface8* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(surface, nullptr);
    device->SetTexture(0, target);
    IDirect3DSurface8* back_buffer = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
    device->SetRenderTarget(back_buffer, nullptr);
    back_buffer->Release();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL) << "the caller still holds a default-pool texture";
    device->SetTexture(0, nullptr);
    surface->Release();
    target->Release();
    params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_calls(), std::vector<std::string>{"Reset({64, 48, 22})"});
}

TEST(FacadeObject, OnlyItsOwnVersionMakesAnObject)
{
    EXPECT_EQ(Direct3DCreate8(219), nullptr);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D8_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(FacadeObject, ModesOfEveryFormatInOneListAndCapsFromTheAdapter)
{
    D3D9TestAdapter adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_R5G6B5},
                     {800, 600, 60, D3DFMT_X8R8G8B8},
                     {1024, 768, 60, D3DFMT_X1R5G5B5},
                     {640, 480, 60, D3DFMT_X8R8G8B8}};
    adapter.caps.MaxTextureWidth = 512;
    adapter.caps.MaxSimultaneousTextures = 4;
    adapter.caps.TextureOpCaps = D3DTEXOPCAPS_DOTPRODUCT3;
    adapter.caps.PixelShaderVersion = D3DPS_VERSION(1, 3);
    adapter.caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    adapter.caps.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS;
    d3d9_inject_adapter(&adapter);
    IDirect3D8* d3d = Direct3DCreate8(D3D8_SDK_VERSION);
    d3d9_inject_adapter(nullptr);
    ASSERT_NE(d3d, nullptr);

    ASSERT_EQ(d3d->GetAdapterModeCount(0), 4u);
    const UINT expected[][2] = {{800, D3DFMT_X8R8G8B8},
                                {640, D3DFMT_X8R8G8B8},
                                {640, D3DFMT_R5G6B5},
                                {1024, D3DFMT_X1R5G5B5}};
    for (UINT i = 0; i < 4; ++i) {
        D3DDISPLAYMODE mode = {};
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Width, expected[i][0]) << i;
        EXPECT_EQ(static_cast<UINT>(mode.Format), expected[i][1]) << i;
    }
    D3DDISPLAYMODE past_end = {};
    EXPECT_EQ(d3d->EnumAdapterModes(0, 4, &past_end), D3DERR_INVALIDCALL);

    D3DCAPS8 caps = {};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 512u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
    EXPECT_EQ(caps.TextureOpCaps, static_cast<DWORD>(D3DTEXOPCAPS_DOTPRODUCT3));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 3));
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_EQ(caps.RasterCaps, static_cast<DWORD>(D3DPRASTERCAPS_MIPMAPLODBIAS));
    d3d->Release();
}


TEST_F(Facade, LostDeviceComesBackThroughReset)
{
    const float triangle[3][4] = {{0, 0, 0.5f, 1}, {10, 0, 0.5f, 1}, {0, 10, 0.5f, 1}};
    ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZRHW), D3D_OK);
    d3d9_force_device_lost(device9(), 1);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // A reset device has no vertex layout until one is selected again.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZRHW), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 16), D3D_OK);
}

} // namespace
