// Device choice and refused resets in the renderer's Direct3D 8 form, on an
// injected adapter seen through the facade.
#include "tests/engine/renderer/device_fixture.h"

#include "platform/d3d8/d3d8_test_hooks.h"

namespace {

using DeviceChoiceD3D8 = DeviceFixture;

D3D9TestAdapter adapter_with(std::vector<D3DDISPLAYMODE> modes, DWORD pixel_shader_version)
{
    D3D9TestAdapter adapter;
    adapter.modes = std::move(modes);
    adapter.device_type_formats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    adapter.depth_formats = {D3DFMT_D16, D3DFMT_D24S8};
    adapter.render_target_formats = {D3DFMT_X8R8G8B8};
    adapter.caps.MaxTextureWidth = 2048;
    adapter.caps.MaxSimultaneousTextures = 2;
    adapter.caps.PixelShaderVersion = pixel_shader_version;
    return adapter;
}

TEST_F(DeviceChoiceD3D8, OnlyPixelShaderVersionOnePointFourSetsTheCapability)
{
    const struct {
        DWORD version;
        uint8_t ps14;
    } cases[] = {{D3DPS_VERSION(1, 1), 0}, {D3DPS_VERSION(1, 3), 0}, {D3DPS_VERSION(1, 4), 1},
                 {D3DPS_VERSION(2, 0), 0}};
    for (const auto& c : cases) {
        const D3D9TestAdapter adapter = adapter_with({{640, 480, 60, D3DFMT_X8R8G8B8}}, c.version);
        d3d9_inject_adapter(&adapter);
        g_caps_ps14 = 7;
        ASSERT_EQ(r->create_device(640, 480, 1), 1);
        EXPECT_EQ(g_caps_ps14, c.ps14) << std::hex << c.version;
        EXPECT_EQ(r->options.get("Pixel Shaders 2.0"), 0);
        r->free_video();
    }
}

// Modes of every format take part; with no exact match the last mode met
// that fits the width and is larger in either side wins.
TEST_F(DeviceChoiceD3D8, ModeSearchCoversEveryFormat)
{
    const D3D9TestAdapter adapter = adapter_with(
        {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {720, 576, 60, D3DFMT_R5G6B5}},
        D3DPS_VERSION(1, 1));
    d3d9_inject_adapter(&adapter);
    ASSERT_EQ(r->create_device(800, 600, 1), 1);
    EXPECT_EQ(r->width, 720);
    EXPECT_EQ(r->height, 576);
}

// A reset the device refuses (here because a default-pool object is still
// held elsewhere) stops the recovery holding nothing of the default pool; a
// later frame recovers. The re-creation path reports the refusal.
TEST_F(DeviceChoiceD3D8, RefusedResetIsRetriedAndReported)
{
    r->set_state(8, 39);
    make_device();
    RenderTexture* held = nullptr;
    ASSERT_EQ(r->device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &held),
              D3D_OK);

    EXPECT_EQ(r->create_device(640, 480, 1), 0);

    d3d9_force_device_lost(d3d8_wrapped_device(r->device), 0);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_EQ(r->back_surface, nullptr);
    for (int i = 0; i < RENDERER_TARGET_SLOTS; ++i) {
        EXPECT_EQ(r->target_textures[i], nullptr);
        EXPECT_EQ(r->target_surfaces[i], nullptr);
        EXPECT_EQ(r->target_depth_surfaces[i], nullptr);
    }
    EXPECT_FALSE(r->begin_frame());

    held->Release();
    EXPECT_FALSE(r->begin_frame());
    EXPECT_NE(r->back_surface, nullptr);
    EXPECT_NE(r->target_surfaces[1], nullptr);
    ASSERT_TRUE(r->begin_frame());
    r->end_frame();
}

} // namespace
