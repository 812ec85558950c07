// Lost-device recovery and the device's transforms and lights.
#include "tests/engine/renderer/device_fixture.h"

#include "engine/texture_manager.h"
#include "platform/d3dx9/d3dx9_math.h"

#include "engine/renderer_log.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using RendererRecovery = DeviceFixture;

// Lost is what no frame can come out of: neither a working device, nor one
// waiting for its reset (the next frame does it), nor none at all.
TEST_F(RendererRecovery, LostOnlyWhileTheDeviceCannotBeReset)
{
    EXPECT_FALSE(r->device_lost()) << "no device";
    make_device();
    EXPECT_FALSE(r->device_lost()) << "a working device";
    d3d9_force_device_lost(r->device, 2);
    EXPECT_TRUE(r->device_lost());
    EXPECT_TRUE(r->device_lost());
    EXPECT_FALSE(r->device_lost()) << "waiting for its reset";
    EXPECT_FALSE(r->begin_frame());
    EXPECT_FALSE(r->device_lost()) << "reset";
    EXPECT_TRUE(r->begin_frame());
    r->end_frame();
}

TEST_F(RendererRecovery, LostThenResetInOrderAndTheFrameAfterIsDrawn)
{
    r->set_state(8, 39);
    make_device();
    std::vector<uint8_t> p(8 * 8 * 4, 255);
    ASSERT_EQ(r->create_square_texture(4, 8, p.data(), 8, 0), 4);
    r->set_point_light(3, 1, 2, 3, 0.5f, 0.5f, 0.5f, 0.2f, 40);
    r->enable_light(3);
    r->set_directional_light(5, 0, 0, 1, 1, 1, 1);
    r->disable_light(5);

    d3d9_force_device_lost(r->device, 1);
    trace_from_here();
    EXPECT_FALSE(r->begin_frame());
    EXPECT_EQ(trace_count("Reset("), 0);
    EXPECT_FALSE(r->begin_frame());
    d3d9_trace_enable(false);

    // Default-pool objects go, the device is reset, then everything comes back.
    int reset = trace_find("Reset(");
    ASSERT_GE(reset, 0);
    EXPECT_EQ(trace_count("Reset("), 1);
    int released = 0;
    for (int i = 0; i < reset; ++i)
        released += d3d9_trace_calls()[i].rfind("Release(", 0) == 0;
    EXPECT_EQ(released, 1 + 2 * 3);   // back surface; each target's texture, level and depth surface
    int back = trace_find("GetBackBuffer(", reset);
    int lighting = trace_find("SetRenderState(137, 0)", reset);
    int targets = trace_find("CreateTexture(128, 128, 1, 1,", reset);
    int cleared = trace_find("Clear(", targets);
    int light = trace_find("SetLight(3,", reset);
    int enable = trace_find("LightEnable(3, 1)", reset);
    int disable = trace_find("LightEnable(5, 0)", reset);
    EXPECT_GT(back, reset);
    EXPECT_GT(lighting, back);
    EXPECT_GT(targets, lighting);
    EXPECT_GT(cleared, targets);
    EXPECT_GT(light, cleared);
    EXPECT_GT(enable, light);
    EXPECT_GT(disable, enable);
    EXPECT_EQ(trace_find("BeginScene("), -1);
    // The device is left in the states creation gave it.
    for (DWORD stage : {0u, 1u})
        for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}) {
            DWORD value = 99;
            r->device->GetSamplerState(stage, type, &value);
            EXPECT_EQ(value, type == D3DSAMP_MIPFILTER ? DWORD(D3DTEXF_NONE) : DWORD(D3DTEXF_LINEAR))
                << "stage " << stage << " sampler state " << type;
        }
    DWORD depth_test = 0;
    r->device->GetRenderState(D3DRS_ZFUNC, &depth_test);
    EXPECT_EQ(depth_test, DWORD(D3DCMP_LESSEQUAL));

    ASSERT_EQ(r->targets_enabled, 1);
    EXPECT_NE(r->target_surfaces[1], nullptr);
    EXPECT_NE(r->back_surface, nullptr);
    EXPECT_TRUE(r->texture_exists(4));
    EXPECT_NE(r->main_textures->get(4)->texture(), nullptr);
    BOOL enabled = FALSE;
    r->device->GetLightEnable(3, &enabled);
    EXPECT_TRUE(enabled);

    // The texture survived in the managed pool: it still draws.
    ASSERT_TRUE(r->begin_frame());
    r->clear();
    r->set_state(1, 0);
    r->bind_texture(4);
    r->draw_quad_2d(0, 0, 64, 64, 0, 0, 1, 1, 0, 1, 0);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(r->back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + 32 * locked.Pitch);
    EXPECT_EQ(row[32], 0x07E0);
    EXPECT_EQ(row[100], 0);
    r->back_surface->UnlockRect();
    r->end_frame();
    r->present();
}

TEST_F(RendererRecovery, TargetsWithoutAFormatAreSwitchedOff)
{
    D3D9TestAdapter adapter;
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}};
    adapter.device_type_formats = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    adapter.depth_formats = {D3DFMT_D16, D3DFMT_D24S8};
    adapter.caps.MaxTextureWidth = 2048;
    d3d9_inject_adapter(&adapter);
    r->set_state(8, 40);
    make_device();
    EXPECT_EQ(r->targets_enabled, 0);
    for (int i = 0; i < RENDERER_TARGET_SLOTS; ++i) {
        EXPECT_EQ(r->target_textures[i], nullptr);
        EXPECT_EQ(r->target_surfaces[i], nullptr);
    }
    r->set_state(9, 38);
    EXPECT_EQ(r->current_target, 38);  // current, though never made
    d3d9_force_device_lost(r->device, 0);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_TRUE(r->begin_frame());
    r->end_frame();
}

TEST_F(RendererRecovery, FreeVideoReleasesEverythingAndLogsIt)
{
    r->set_state(8, 38);
    make_device();
    std::vector<uint8_t> p(4 * 4 * 4, 255);
    r->create_square_texture(1, 4, p.data(), 4, 0);
    namespace fs = std::filesystem;
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("renderer_free_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g_renderer_log_enabled = 1;
    g_renderer_log_fresh = 1;
    r->free_video();
    g_renderer_log_enabled = 0;
    std::ifstream in("lib3d_log.txt");
    std::stringstream text;
    text << in.rdbuf();
    fs::current_path(old);
    fs::remove_all(dir);
    EXPECT_EQ(text.str(), "free video\ntextures & lightmaps\nvb basic\nsurface back\nsurface secondary\nD3D device\nD3D\n");
    EXPECT_EQ(r->device, nullptr);
    EXPECT_EQ(r->d3d, nullptr);
    EXPECT_EQ(r->adapter, -1);
    EXPECT_FALSE(r->texture_exists(1));
    EXPECT_EQ(r->quad_buffer, nullptr);
    EXPECT_EQ(r->black_texture, nullptr);
    EXPECT_EQ(r->target_textures[0], nullptr);
    EXPECT_FALSE(r->begin_frame());
}

TEST_F(RendererRecovery, RefusedResetIsReportedAndRetried)
{
    r->set_state(8, 38);
    make_device(640, 480);
    // A reference held elsewhere makes the reset fail.
    IDirect3DSurface9* held = nullptr;
    ASSERT_EQ(r->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &held), D3D_OK);
    EXPECT_EQ(r->create_device(800, 600, 1), 0);
    held->Release();
    EXPECT_EQ(r->create_device(640, 480, 1), 1);
    EXPECT_EQ(r->width, 640);
    EXPECT_NE(r->back_surface, nullptr);

    namespace fs = std::filesystem;
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("renderer_log_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g_renderer_log_enabled = 1;
    g_renderer_log_fresh = 1;
    d3d9_force_device_lost(r->device, 0);
    r->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &held);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_EQ(r->back_surface, nullptr);
    EXPECT_EQ(r->target_surfaces[0], nullptr);
    held->Release();
    EXPECT_FALSE(r->begin_frame());
    g_renderer_log_enabled = 0;
    std::ifstream in("lib3d_log.txt");
    std::stringstream text;
    text << in.rdbuf();
    fs::current_path(old);
    fs::remove_all(dir);
    EXPECT_EQ(text.str(),
              "on lost device\nsurface back release\nsecondary release\nreset\nERROR\ninvalid call\non reset\n"
              "on lost device\nsurface back release\nsecondary release\nreset\non reset\ncontainer on reset\n"
              "secondary\n");
    EXPECT_NE(r->back_surface, nullptr);
    EXPECT_NE(r->target_surfaces[0], nullptr);
    EXPECT_TRUE(r->begin_frame());
    r->end_frame();
}

TEST_F(RendererRecovery, TransformsSentToTheDevice)
{
    make_device(800, 600);
    auto matrix = [&](D3DTRANSFORMSTATETYPE state) {
        D3DMATRIX m = {};
        r->device->GetTransform(state, &m);
        return m;
    };
    r->set_view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DMATRIX view = matrix(D3DTS_VIEW);
    EXPECT_FLOAT_EQ(view._12, 0.0f);
    EXPECT_FLOAT_EQ(view._22, -1.0f);
    EXPECT_FLOAT_EQ(view._11, 1.0f);
    EXPECT_FLOAT_EQ(view._33, 1.0f);

    r->projection_distance = 450.0f;
    r->set_perspective();
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 2.0f * atanf(2.0f / 3.0f), 800.0f / 600.0f, 0.1f, 3000.0f);
    D3DMATRIX projection = matrix(D3DTS_PROJECTION);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(projection.m[i][j], expected.m[i][j], 1e-5f);
    EXPECT_FLOAT_EQ(matrix(D3DTS_VIEW)._22, 1.0f);

    Mat4 m;
    m.translate(1, 2, 3);
    r->set_view_base(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    r->set_view_matrix(m);
    view = matrix(D3DTS_VIEW);
    EXPECT_FLOAT_EQ(view._41, 2.0f);
    EXPECT_FLOAT_EQ(view._43, 6.0f);
    EXPECT_FLOAT_EQ(view._11, 2.0f);
    r->set_world(m);
    EXPECT_FLOAT_EQ(matrix(D3DTS_WORLD)._42, 2.0f);
}

TEST_F(RendererRecovery, PerspectiveAspectOnATarget)
{
    r->set_state(8, 38);
    make_device(800, 600);
    r->set_aspect_factor(1.5f);
    r->set_state(9, 38);
    ASSERT_EQ(r->current_target, 38);
    D3DXMATRIX square, wide;
    float fov = 2.0f * atanf(600.0f / (2.0f * 768.0f));
    D3DXMatrixPerspectiveFovLH(&square, fov, 1.0f, 0.1f, 3000.0f);
    D3DXMatrixPerspectiveFovLH(&wide, fov, 800.0f * 1.5f / 600.0f, 0.1f, 3000.0f);
    D3DMATRIX m = {};
    r->set_state(8, 37);
    r->set_perspective();
    r->device->GetTransform(D3DTS_PROJECTION, &m);
    EXPECT_NEAR(m._11, square._11, 1e-5f);
    r->set_state(8, 36);
    r->set_perspective();
    r->device->GetTransform(D3DTS_PROJECTION, &m);
    EXPECT_NEAR(m._11, wide._11, 1e-5f);
    EXPECT_NEAR(m._22, wide._22, 1e-5f);
    r->set_state(9, 13);
}

TEST_F(RendererRecovery, LightsAsSent)
{
    make_device();
    r->set_point_light(1, 1, 2, 3, 0.25f, 0.5f, 0.75f, 0.3f, 99);
    D3DLIGHT9 light = {};
    r->device->GetLight(1, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(light.Diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Specular.r, 1.0f);
    EXPECT_FLOAT_EQ(light.Specular.a, 0.0f);
    EXPECT_FLOAT_EQ(light.Position.z, 3.0f);
    EXPECT_FLOAT_EQ(light.Range, 99.0f);
    EXPECT_FLOAT_EQ(light.Attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(light.Attenuation1, 0.3f);
    EXPECT_FLOAT_EQ(light.Attenuation2, 0.0f);
    r->set_directional_light(2, 3, 0, 4, 1, 1, 1);
    r->device->GetLight(2, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.Direction.x, 0.6f);
    EXPECT_FLOAT_EQ(light.Direction.z, 0.8f);
    r->enable_light(2);
    r->lights[2].diffuse[0] = 0.1f;
    r->disable_light(2);
    r->device->GetLight(2, &light);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 1.0f);
    BOOL enabled = TRUE;
    r->device->GetLightEnable(2, &enabled);
    EXPECT_FALSE(enabled);
}

}  // namespace
