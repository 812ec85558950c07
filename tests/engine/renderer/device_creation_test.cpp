// Device creation's choices, read from an injected adapter whose device
// creation fails (so no GL context is needed), then on a real device.
#include "tests/engine/renderer/device_fixture.h"

#include "engine/texture_manager.h"

namespace {

D3D9TestAdapter refusing_adapter()
{
    D3D9TestAdapter adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
    adapter.device_type_formats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    adapter.depth_formats = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
    adapter.caps.MaxTextureWidth = 1024;
    adapter.hal_result = D3DERR_NOTAVAILABLE;
    adapter.ref_result = D3DERR_NOTAVAILABLE;
    return adapter;
}

struct ModeCase {
    unsigned w, h;
    std::vector<D3DDISPLAYMODE> modes;
    int width, height;
};

TEST(RendererDeviceChoice, DisplayModePick)
{
    const ModeCase cases[] = {
        {1024, 768, {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 600, 60, D3DFMT_X8R8G8B8},
                     {1280, 1024, 60, D3DFMT_X8R8G8B8}}, 1024, 600},
        {800, 600, {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 1200, 60, D3DFMT_X8R8G8B8}}, 800, 1200},
        {800, 600, {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                    {1024, 768, 60, D3DFMT_X8R8G8B8}}, 800, 600},
        {800, 600, {{640, 480, 60, D3DFMT_R5G6B5}}, 0, 0},
        {800, 600, {}, 0, 0},
    };
    for (const ModeCase& c : cases) {
        D3D9TestAdapter adapter = refusing_adapter();
        adapter.modes = c.modes;
        d3d9_inject_adapter(&adapter);
        auto r = std::make_unique<Renderer>();
        EXPECT_EQ(r->create_device(c.w, c.h, 1), 0);
        EXPECT_EQ(r->width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(r->height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(r->present_parameters.BackBufferWidth, static_cast<UINT>(c.width));
        EXPECT_EQ(r->present_parameters.BackBufferHeight, static_cast<UINT>(c.height));
    }
    d3d9_inject_adapter(nullptr);
    g_first_renderer = nullptr;
}

struct DepthCase {
    int colour_mode;
    uint8_t stencil_wanted;
    std::vector<D3DFORMAT> device_formats;
    std::vector<D3DFORMAT> depth_formats;
    D3DFORMAT back_format;
    D3DFORMAT depth_format;
    uint8_t stencil_after;
};

TEST(RendererDeviceChoice, ColourAndDepthFormats)
{
    const DepthCase cases[] = {
        {1, 1, {D3DFMT_R5G6B5}, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_R5G6B5, D3DFMT_D16, 0},
        {1, 1, {D3DFMT_R5G6B5}, {D3DFMT_D15S1, D3DFMT_D16}, D3DFMT_R5G6B5, D3DFMT_D15S1, 1},
        {1, 0, {D3DFMT_R5G6B5}, {D3DFMT_D15S1, D3DFMT_D32, D3DFMT_D24X8}, D3DFMT_R5G6B5, D3DFMT_D24X8, 0},
        {1, 0, {D3DFMT_X1R5G5B5}, {D3DFMT_D16}, D3DFMT_X1R5G5B5, D3DFMT_D16, 0},
        {0, 1, {D3DFMT_X8R8G8B8}, {D3DFMT_D24S8, D3DFMT_D32}, D3DFMT_X8R8G8B8, D3DFMT_D24S8, 1},
        {0, 1, {D3DFMT_X8R8G8B8}, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0},
        // The HAL refuses 32-bit: colour mode 1 after all.
        {0, 0, {D3DFMT_R5G6B5}, {D3DFMT_D32, D3DFMT_D16}, D3DFMT_R5G6B5, D3DFMT_D16, 0},
        // No candidate at all: format 0 before any choice.
        {1, 0, {D3DFMT_R5G6B5}, {}, D3DFMT_R5G6B5, D3DFMT_UNKNOWN, 0},
    };
    for (const DepthCase& c : cases) {
        D3D9TestAdapter adapter = refusing_adapter();
        adapter.device_type_formats = c.device_formats;
        adapter.depth_formats = c.depth_formats;
        d3d9_inject_adapter(&adapter);
        auto r = std::make_unique<Renderer>();
        r->stencil = c.stencil_wanted;
        EXPECT_EQ(r->create_device(640, 480, c.colour_mode), 0);
        EXPECT_EQ(r->present_parameters.BackBufferFormat, c.back_format);
        EXPECT_EQ(r->display_format, c.back_format);
        EXPECT_EQ(r->present_parameters.AutoDepthStencilFormat, c.depth_format);
        EXPECT_EQ(r->stencil, c.stencil_after);
        EXPECT_EQ(r->present_parameters.EnableAutoDepthStencil, TRUE);
        EXPECT_EQ(r->present_parameters.SwapEffect, D3DSWAPEFFECT_FLIP);
        EXPECT_EQ(r->present_parameters.Windowed, FALSE);
        EXPECT_EQ(r->present_parameters.Flags, static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
    }
    d3d9_inject_adapter(nullptr);
    g_first_renderer = nullptr;
}

TEST(RendererDeviceChoice, PresentationIntervalFromVbl)
{
    const struct { int vbl; UINT interval; } cases[] = {
        {1, D3DPRESENT_INTERVAL_ONE}, {2, D3DPRESENT_INTERVAL_TWO}, {3, D3DPRESENT_INTERVAL_THREE},
        {0, D3DPRESENT_INTERVAL_IMMEDIATE}, {7, D3DPRESENT_INTERVAL_IMMEDIATE},
    };
    D3D9TestAdapter adapter = refusing_adapter();
    d3d9_inject_adapter(&adapter);
    for (const auto& c : cases) {
        auto r = std::make_unique<Renderer>();
        r->options.set("VBL", c.vbl);
        r->create_device(640, 480, 1);
        EXPECT_EQ(r->present_parameters.PresentationInterval, c.interval) << "VBL " << c.vbl;
    }
    d3d9_inject_adapter(nullptr);
    g_first_renderer = nullptr;
}

TEST(RendererDeviceChoice, CapsAndFailedCreation)
{
    D3D9TestAdapter adapter = refusing_adapter();
    adapter.caps.MaxTextureWidth = 512;
    adapter.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    adapter.caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
    adapter.caps.MaxSimultaneousTextures = 2;
    adapter.caps.TextureOpCaps = D3DTEXOPCAPS_DOTPRODUCT3;
    adapter.caps.RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS;
    d3d9_inject_adapter(&adapter);
    auto r = std::make_unique<Renderer>();
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    EXPECT_EQ(r->create_device(640, 480, 1), 0);
    d3d9_trace_enable(false);
    EXPECT_EQ(r->options.get("Texture : max width"), 512);
    EXPECT_EQ(r->options.get("Pixel Shaders 2.0"), 1);
    EXPECT_EQ(r->options.get("HVP"), 1);
    EXPECT_EQ(r->options.get("HVP:mm"), 1);
    EXPECT_EQ(g_caps_multitexture, 1);
    EXPECT_EQ(g_caps_dot3, 1);
    EXPECT_EQ(g_caps_ps14, 1);
    EXPECT_EQ(g_hardware_vertex_processing, 1);
    // Hardware processing on the HAL, then software alone on the reference device.
    std::vector<std::string> creations = trace_lines({"CreateDevice("});
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[0], "CreateDevice(0, 1, 66)");
    EXPECT_EQ(creations[1], "CreateDevice(0, 2, 32)");
    EXPECT_EQ(r->adapter, -1);
    EXPECT_EQ(r->d3d, nullptr);
    EXPECT_EQ(r->device, nullptr);

    // Without the wish for hardware processing, software it is.
    r->set_state(22, 0);
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    r->create_device(640, 480, 1);
    d3d9_trace_enable(false);
    EXPECT_EQ(trace_lines({"CreateDevice("})[0], "CreateDevice(0, 1, 34)");
    EXPECT_EQ(g_hardware_vertex_processing, 0);
    EXPECT_EQ(r->options.get("HVP"), 0);
    d3d9_trace_clear();
    d3d9_inject_adapter(nullptr);
    g_first_renderer = nullptr;
}

using RendererDevice = DeviceFixture;

TEST_F(RendererDevice, CreationBuildsTargetsAndDefaults)
{
    r->set_state(22, 0);
    r->set_state(8, 42);
    trace_from_here();
    make_device(640, 480);
    d3d9_trace_enable(false);
    EXPECT_EQ(r->width, 640);
    EXPECT_EQ(r->height, 480);
    EXPECT_EQ(g_first_renderer, r.get());
    EXPECT_EQ(g_first_device, r->device);
    EXPECT_EQ(r->current_target, 13);
    EXPECT_EQ(r->toggle, 1);
    EXPECT_NE(r->quad_buffer, nullptr);
    EXPECT_NE(r->line_buffer, nullptr);
    EXPECT_NE(r->black_texture, nullptr);
    EXPECT_NE(r->white_texture, nullptr);
    EXPECT_NE(r->back_surface, nullptr);
    ASSERT_EQ(r->targets_enabled, 1);
    EXPECT_EQ(r->target_count, 5);
    EXPECT_EQ(r->target_sizes[0], 128);
    EXPECT_EQ(r->target_sizes[1], 256);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(r->target_textures[i], nullptr);
        EXPECT_NE(r->target_surfaces[i], nullptr);
        EXPECT_NE(r->target_depth_surfaces[i], nullptr);
        EXPECT_EQ(r->target_viewports[i].Width, static_cast<DWORD>(r->target_sizes[i]));
    }
    EXPECT_EQ(r->target_textures[5], nullptr);
    // Each target is cleared once after the back buffer.
    EXPECT_EQ(trace_count("Clear("), 6);
    EXPECT_EQ(trace_count("CreateTexture(128, 128, 1, 1,"), 1);
    EXPECT_EQ(trace_count("CreateTexture(256, 256, 1, 1,"), 4);
    // The device defaults: lighting off, linear filters without mips on both stages.
    DWORD value = 0;
    r->device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, FALSE);
    r->device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESSEQUAL));
    for (DWORD stage = 0; stage < 2; ++stage) {
        r->device->GetSamplerState(stage, D3DSAMP_MAGFILTER, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
        r->device->GetSamplerState(stage, D3DSAMP_MIPFILTER, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_NONE));
    }
}

TEST_F(RendererDevice, SecondCreationKeepsTexturesAndRemakesTargets)
{
    r->set_state(8, 39);
    make_device(640, 480);
    const uint8_t pixels[16 * 16 * 4] = {};
    ASSERT_EQ(r->create_square_texture(7, 16, pixels, 16, 0), 7);
    ASSERT_EQ(r->add_texture(16, pixels, 16, 0), 0);
    IDirect3DTexture9* texture = r->main_textures->get(7)->texture();
    r->set_point_light(2, 1, 2, 3, 0.5f, 0.5f, 0.5f, 0.1f, 50);
    r->enable_light(2);
    trace_from_here();
    ASSERT_EQ(r->create_device(800, 600, 1), 1);
    d3d9_trace_enable(false);
    EXPECT_EQ(r->width, 800);
    EXPECT_EQ(r->height, 600);
    EXPECT_TRUE(r->texture_exists(7));
    EXPECT_TRUE(r->texture_exists(0));
    EXPECT_EQ(r->main_textures->get(7)->texture(), texture);
    EXPECT_EQ(trace_count("Reset("), 1);
    EXPECT_EQ(trace_count("CreateDevice("), 0);
    EXPECT_EQ(trace_count("CreateTexture("), 2);     // the two targets only
    ASSERT_EQ(r->targets_enabled, 1);
    EXPECT_NE(r->target_surfaces[1], nullptr);
    BOOL enabled = FALSE;
    r->device->GetLightEnable(2, &enabled);
    EXPECT_TRUE(enabled);
    D3DLIGHT9 light = {};
    r->device->GetLight(2, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(light.Attenuation1, 0.1f);
}

}  // namespace
