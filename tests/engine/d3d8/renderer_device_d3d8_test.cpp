// The renderer's Direct3D 8 form on the facade: device creation, lost-device
// recovery with the tween shader, and the device-loss loop.
#include "engine/mesh/object3d.h"
#include "engine/render_steps.h"
#include "engine/tween_layout.h"
#include "tests/engine/d3d8/d3d8_trace_count.h"
#include "tests/engine/renderer/device_fixture.h"

namespace {

class RendererD3D8 : public DeviceFixture {
protected:
    void TearDown() override
    {
        d3d8_trace_enable(false);
        d3d8_trace_clear();
        DeviceFixture::TearDown();
    }

    IDirect3DDevice9* wrapped() { return d3d8_wrapped_device(r->device); }

    // The 16-bit back buffer's word at (x, y) of the last drawn frame.
    uint16_t back_pixel(int x, int y)
    {
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(r->back_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint16_t word =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        r->back_surface->UnlockRect();
        return word;
    }

    // A forced device loss and the two frames that recover from it, traced.
    void lose_and_recover_traced()
    {
        d3d9_force_device_lost(wrapped(), 1);
        d3d8_trace_clear();
        d3d8_trace_enable(true);
        EXPECT_FALSE(r->begin_frame());
        EXPECT_FALSE(r->begin_frame());
        d3d8_trace_enable(false);
    }

    // One frame with a green textured quad at the top left.
    void draw_textured_frame()
    {
        ASSERT_TRUE(r->begin_frame());
        r->clear();
        r->set_state(1, 0);
        r->bind_texture(4);
        r->draw_quad_2d(0, 0, 64, 64, 0, 0, 1, 1, 0, 1, 0);
        r->flush_2d();
    }
};

TEST_F(RendererD3D8, CreatesTheDeviceThroughTheFacade)
{
    r->options.set("VBL", 2);
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    d3d8_trace_enable(false);
    ASSERT_NE(r->device, nullptr);
    EXPECT_EQ(r->present_parameters.FullScreen_PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_TWO));
    EXPECT_EQ(r->present_parameters.BackBufferWidth, 640u);
    EXPECT_NE(r->back_surface, nullptr);
    EXPECT_NE(r->quad_buffer, nullptr);
    EXPECT_NE(r->line_buffer, nullptr);
    EXPECT_NE(r->black_texture, nullptr);
    EXPECT_EQ(r->options.get("Pixel Shaders 2.0"), 0);
    // Filters are written as stage states.
    EXPECT_GE(d3d8_trace_count("SetTextureStageState(1, 16, 2)"), 1);
    EXPECT_EQ(d3d8_trace_count("GetBackBuffer("), 1);
}

TEST_F(RendererD3D8, RecoveryDeletesTheTweenShaderOnceAndTheNextUseMakesItAgain)
{
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    ASSERT_TRUE(r->begin_frame());
    select_tween_layout(*r, TweenUse::effect);
    ASSERT_NE(r->tween_vertex_shader, 0u);
    EXPECT_NE(r->tween_vertex_shader & 1u, 0u);
    r->end_frame();

    lose_and_recover_traced();
    EXPECT_EQ(d3d8_trace_count("DeleteVertexShader("), 1);
    EXPECT_EQ(d3d8_trace_count("Reset("), 1);
    EXPECT_EQ(r->tween_vertex_shader, 0u);

    ASSERT_TRUE(r->begin_frame());
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    select_tween_layout(*r, TweenUse::fixed_function);
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 1);
    EXPECT_NE(r->tween_vertex_shader, 0u);
    r->end_frame();
}

TEST_F(RendererD3D8, RecreationKeepsTheTweenShader)
{
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    select_tween_layout(*r, TweenUse::effect);
    const DWORD shader = r->tween_vertex_shader;
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_count("DeleteVertexShader("), 0);
    EXPECT_EQ(r->tween_vertex_shader, shader);
}

// A re-created device keeps the lights' definitions but starts with every
// light off, in the renderer's table and on the device; it maps the screen
// to the new back buffer itself.
TEST_F(RendererD3D8, RecreationSwitchesEveryLightOffAndMapsTheScreen)
{
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    r->set_directional_light(3, 0, -1, 0, 1, 1, 1);
    r->set_point_light(700, 1, 2, 3, 1, 0, 0, 0.5f, 10.0f);
    r->enable_light(3);
    r->enable_light(700);
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    ASSERT_EQ(r->create_device(800, 600, 1), 1);
    d3d8_trace_enable(false);
    for (int slot : {3, 700}) {
        EXPECT_EQ(r->lights[slot].enabled, 0) << slot;
        EXPECT_EQ(r->light_used[slot], 1) << slot;
        BOOL on = TRUE;
        EXPECT_EQ(wrapped()->GetLightEnable(slot, &on), D3D_OK) << slot;
        EXPECT_FALSE(on) << slot;
        EXPECT_GE(d3d8_trace_count(("SetLight(" + std::to_string(slot) + ",").c_str()), 1) << slot;
    }
    EXPECT_GE(d3d8_trace_count("SetViewport("), 1);
    EXPECT_EQ(r->back_viewport.Width, 800u);
    EXPECT_EQ(r->back_viewport.Height, 600u);
}

// Recovery makes the targets again with the formats chosen at creation,
// without asking the Direct3D object again.
TEST_F(RendererD3D8, RecoveryMakesTheTargetsWithTheFormatsChosenAtCreation)
{
    r->set_state(8, 39);
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    ASSERT_EQ(r->targets_enabled, 1);
    const D3DFORMAT colour = r->target_format, depth = r->target_depth_format;
    lose_and_recover_traced();
    EXPECT_EQ(d3d8_trace_count("Reset("), 1);
    EXPECT_EQ(d3d8_trace_count("CheckDeviceFormat("), 0);
    EXPECT_EQ(d3d8_trace_count("CheckDepthStencilMatch("), 0);
    EXPECT_EQ(d3d8_trace_count("CreateDepthStencilSurface("), 2);
    EXPECT_EQ(r->target_format, colour);
    EXPECT_EQ(r->target_depth_format, depth);
    EXPECT_EQ(r->targets_enabled, 1);
    EXPECT_NE(r->target_depth_surfaces[1], nullptr);
    ASSERT_TRUE(r->begin_frame());
    r->end_frame();
}

// Forced losses in a loop, with targets and hardware vertex processing on,
// so that the containers' release and restore run: the textured quad draws
// the same after each reset and the device stops linking new programs.
TEST_F(RendererD3D8, DeviceLossLoopKeepsThePicture)
{
    r->set_state(8, 39);
    r->options.set("HVP:e", 1);
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    ASSERT_EQ(r->create_square_texture(4, 8, pixels.data(), 8, 0), 4);
    draw_textured_frame();
    const uint16_t inside = back_pixel(32, 32);
    const uint16_t outside = back_pixel(100, 32);
    r->end_frame();
    r->present();
    UINT linked = 0;
    for (int loss = 0; loss < 200; ++loss) {
        d3d9_force_device_lost(wrapped(), 1);
        ASSERT_FALSE(r->begin_frame());
        ASSERT_FALSE(r->begin_frame());
        draw_textured_frame();
        ASSERT_EQ(back_pixel(32, 32), inside) << "after loss " << loss;
        ASSERT_EQ(back_pixel(100, 32), outside) << "after loss " << loss;
        r->end_frame();
        r->present();
        if (loss == 10)
            linked = d3d9_programs_linked(wrapped());
    }
    EXPECT_EQ(d3d9_programs_linked(wrapped()), linked);
}

// The categories whose device states differ between the forms, and the
// render-target switch with one call each way.
TEST_F(RendererD3D8, StateCategoriesUseTheDirect3D8States)
{
    r->set_state(8, 40);
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    ASSERT_TRUE(r->begin_frame());
    struct Case {
        int category, code;
        const char* expected;  // null: no device call
    };
    const Case cases[] = {
        {11, 3, "SetRenderState(47, 3)"},
        {11, 0, "SetRenderState(47, 0)"},
        {32, 0, "SetRenderState(40, 0)"},
        {32, 1, "SetRenderState(40, 1)"},
        {32, 2, nullptr},
        {34, 84, "SetTextureStageState(0, 16, 2)"},
        {34, 85, "SetTextureStageState(1, 16, 2)"},
        {34, 86, "SetTextureStageState(0, 16, 0)"},
        {34, 87, "SetTextureStageState(1, 16, 0)"},
    };
    for (const Case& c : cases) {
        d3d8_trace_clear();
        d3d8_trace_enable(true);
        r->set_state(c.category, c.code);
        d3d8_trace_enable(false);
        if (c.expected)
            EXPECT_EQ(d3d8_trace_count(c.expected), 1) << c.category << " " << c.code;
        else
            EXPECT_TRUE(d3d8_trace_calls().empty()) << c.category << " " << c.code;
    }

    d3d8_trace_clear();
    d3d8_trace_enable(true);
    r->set_state(9, 40);
    r->set_state(9, 13);
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_count("GetRenderTarget("), 1);
    EXPECT_EQ(d3d8_trace_count("GetDepthStencilSurface("), 1);
    EXPECT_EQ(d3d8_trace_count("SetRenderTarget("), 2);
    EXPECT_EQ(r->current_target, 13);
    EXPECT_EQ(r->saved_back_surface, nullptr);
    r->end_frame();
}

// The 2D and line drawing lock exactly what they write and select their
// vertex formats through SetVertexShader.
TEST_F(RendererD3D8, LinesAndQuadsLockTheirSizeAndSelectTheirFormat)
{
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    ASSERT_TRUE(r->begin_frame());
    ObjectVertex corners[4] = {};
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    r->draw_line_3d(0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1);
    r->draw_quad(&corners[0], &corners[1], &corners[2], &corners[3], 1, 1, 1, 1);
    r->draw_line_2d(0, 0, 10, 10, 1, 1, 1);
    r->draw_quad_2d(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1);
    r->flush_2d();
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_count("Lock(0, 32, 0)"), 1);
    EXPECT_EQ(d3d8_trace_count("Lock(0, 96, 0)"), 1);
    EXPECT_EQ(d3d8_trace_count("SetVertexShader(66)"), 1);   // XYZ | DIFFUSE
    EXPECT_EQ(d3d8_trace_count("SetVertexShader(322)"), 1);  // XYZ | DIFFUSE | TEX1
    EXPECT_EQ(d3d8_trace_count("SetVertexShader(68)"), 1);   // XYZRHW | DIFFUSE
    ASSERT_FALSE(d3d8_trace_calls().empty());
    EXPECT_EQ(d3d8_trace_calls()[d3d8_trace_calls().size() - 2].rfind("SetVertexShader(324)", 0), 0u);
    r->end_frame();
}

// A triangle locks and writes its three vertices only: the quad buffer's
// fourth slot keeps what the last quad wrote there.
TEST_F(RendererD3D8, TriangleLeavesTheQuadsFourthVertex)
{
    ASSERT_EQ(r->create_device(640, 480, 1), 1);
    ASSERT_TRUE(r->begin_frame());
    ObjectVertex corners[4] = {};
    for (int k = 0; k < 4; ++k)
        corners[k].position = {float(k), float(2 * k), float(3 * k)};
    r->draw_quad(&corners[0], &corners[1], &corners[2], &corners[3], 1, 0.5f, 0, 1);
    auto quad_bytes = [&] {
        void* data = nullptr;
        EXPECT_EQ(render_lock(r->quad_buffer, 0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 96);
        r->quad_buffer->Unlock();
        return bytes;
    };
    const std::vector<uint8_t> after_quad = quad_bytes();
    ObjectVertex others[3] = {};
    ObjectFace face;
    for (int k = 0; k < 3; ++k) {
        others[k].position = {-1.0f, -1.0f, float(k)};
        face.corner[k] = &others[k];
    }
    face.colour = {0, 0, 1, 1};
    d3d8_trace_clear();
    d3d8_trace_enable(true);
    r->draw_triangle(&face);
    d3d8_trace_enable(false);
    EXPECT_EQ(d3d8_trace_count("Lock(0, 72, 0)"), 1);
    EXPECT_EQ(d3d8_trace_count("DrawPrimitive(4, 0, 1)"), 1);
    const std::vector<uint8_t> after_triangle = quad_bytes();
    EXPECT_NE(std::vector<uint8_t>(after_triangle.begin(), after_triangle.begin() + 72),
              std::vector<uint8_t>(after_quad.begin(), after_quad.begin() + 72));
    EXPECT_EQ(std::vector<uint8_t>(after_triangle.begin() + 72, after_triangle.end()),
              std::vector<uint8_t>(after_quad.begin() + 72, after_quad.end()));
    r->end_frame();
}

} // namespace
