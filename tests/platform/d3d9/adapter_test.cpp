#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_hooks.h"

namespace {

TEST(Adapter, CreationNeedsTheSdkVersion)
{
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Adapter, ListsTheFrontEndModesInBothDepths)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        UINT count = d3d->GetAdapterModeCount(0, format);
        std::vector<std::pair<UINT, UINT>> sizes;
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode;
            ASSERT_EQ(d3d->EnumAdapterModes(0, format, i, &mode), D3D_OK);
            EXPECT_EQ(mode.Format, format);
            sizes.push_back({mode.Width, mode.Height});
        }
        for (auto wanted : std::vector<std::pair<UINT, UINT>>{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}})
            EXPECT_NE(std::find(sizes.begin(), sizes.end(), wanted), sizes.end()) << wanted.first;
        D3DDISPLAYMODE mode;
        EXPECT_EQ(d3d->EnumAdapterModes(0, format, count, &mode), D3DERR_INVALIDCALL);
    }
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A4R4G4B4), 0u);
    d3d->Release();
}

TEST(Adapter, FormatChecksMatchWhatTheDeviceStores)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    struct Case {
        D3DFORMAT format;
        bool back_buffer, depth, target;
    } cases[] = {
        {D3DFMT_X8R8G8B8, true, false, true}, {D3DFMT_A8R8G8B8, true, false, true},
        {D3DFMT_R5G6B5, true, false, true},   {D3DFMT_X1R5G5B5, true, false, true},
        {D3DFMT_R8G8B8, false, false, false}, {D3DFMT_D16, false, true, false},
        {D3DFMT_D24S8, false, true, false},   {D3DFMT_D15S1, false, true, false},
        {D3DFMT_D32, false, true, false},     {D3DFMT_D24X8, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, c.format, c.format, FALSE) == D3D_OK, c.back_buffer)
            << c.format;
        EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, c.format) == D3D_OK,
                  c.depth)
            << c.format;
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                         c.format) == D3D_OK,
                  c.target)
            << c.format;
    }
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_GT(caps.MaxSimultaneousTextures, 1u);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 1u);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    d3d->Release();
}

TEST(Adapter, InjectedDescriptionReplacesTheRealOne)
{
    D3D9TestAdapter adapter;
    adapter.adapter_count = 2;
    adapter.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}};
    adapter.device_type_formats = {D3DFMT_X1R5G5B5};
    adapter.depth_formats = {D3DFMT_D16};
    adapter.render_target_formats = {D3DFMT_A8R8G8B8};
    adapter.caps.MaxTextureWidth = 512;
    adapter.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    adapter.hal_result = D3DERR_NOTAVAILABLE;
    adapter.ref_result = D3DERR_OUTOFVIDEOMEMORY;
    d3d9_inject_adapter(&adapter);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    d3d9_inject_adapter(nullptr);

    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    ASSERT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);  // adapter order, not sorted
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_X8R8G8B8),
              D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 512u);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 2u);

    D3DPRESENT_PARAMETERS params = {};
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
              D3DERR_OUTOFVIDEOMEMORY);
    d3d->Release();

    // Objects made after the injection is lifted see the real adapter again.
    IDirect3D9* real = Direct3DCreate9(D3D_SDK_VERSION);
    EXPECT_EQ(real->GetAdapterCount(), 1u);
    real->Release();
}

TEST(Adapter, TraceRecordsCallsInOrderWithTheirArguments)
{
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE);
    D3DPRESENT_PARAMETERS params = {};
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &params,
                      &device);
    d3d->Release();
    d3d9_trace_enable(false);
    Direct3DCreate9(30);  // not recorded once off
    std::vector<std::string> expected = {"Direct3DCreate9(31)", "CheckDeviceType(0, 1, 23, 23, 0)",
                                         "CreateDevice(0, 2, 34)", "Release(d3d)"};
    EXPECT_EQ(d3d9_trace_calls(), expected);
    d3d9_trace_clear();
    EXPECT_TRUE(d3d9_trace_calls().empty());
}

}  // namespace
