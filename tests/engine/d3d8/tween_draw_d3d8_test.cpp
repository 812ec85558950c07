// Tweened containers in the renderer's Direct3D 8 form: the declaration-only
// vertex shader is made on first use, stream 1 is bound with its stride, a
// reset makes the shader again, and the halfway pixels are those of the table
// the Direct3D 9 form's tween test checks.
#include "tests/engine/containers/tween_pixels.h"

#include "tests/engine/d3d8/d3d8_trace_count.h"

namespace {

using TweenDrawD3D8 = ContainerFixture;

TEST_F(TweenDrawD3D8, TweenedContainerMakesItsShaderAgainAfterAReset)
{
    VertexBufferContainer tween;
    fill_tween_container(tween);
    light_for_tween_pixels(*r);

    auto draw = [&] {
        clear();
        d3d8_trace_clear();
        d3d8_trace_enable(true);
        r->current_container = &tween;
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        d3d8_trace_enable(false);
    };
    ASSERT_TRUE(r->begin_frame());
    draw();
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 1);
    EXPECT_EQ(d3d8_trace_count("SetStreamSource(1, obj, 32)"), 1);
    EXPECT_EQ(d3d8_trace_count("DrawIndexedPrimitive("), 1);
    const DWORD shader = r->tween_vertex_shader;
    EXPECT_EQ(d3d8_trace_count(("SetVertexShader(" + std::to_string(shader) + ")").c_str()), 1);
    {
        SCOPED_TRACE("before the reset");
        expect_tween_halfway_pixels([this](int x, int y) { return pixel(x, y); });
    }
    draw();
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 0);
    r->end_frame();

    d3d9_force_device_lost(d3d8_wrapped_device(r->device), 1);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_FALSE(r->begin_frame());
    EXPECT_EQ(r->tween_vertex_shader, 0u);
    ASSERT_TRUE(r->begin_frame());
    // The reset put the device's states back to the renderer's defaults.
    no_cull_no_depth();
    r->device->SetRenderState(D3DRS_LIGHTING, TRUE);
    draw();
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 1);
    EXPECT_EQ(d3d8_trace_count("DrawIndexedPrimitive("), 1);
    {
        SCOPED_TRACE("after the reset");
        expect_tween_halfway_pixels([this](int x, int y) { return pixel(x, y); });
    }
    r->end_frame();
}

} // namespace
