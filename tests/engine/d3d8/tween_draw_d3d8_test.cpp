// Tweened containers in the renderer's Direct3D 8 form: the declaration-only
// vertex shader is made on first use, stream 1 is bound with its stride, and
// a reset makes the shader again.
#include "tests/engine/containers/container_fixture.h"

#include "tests/engine/d3d8/d3d8_trace_count.h"

namespace {

using TweenDrawD3D8 = ContainerFixture;

TEST_F(TweenDrawD3D8, TweenedContainerMakesItsShaderAgainAfterAReset)
{
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer tween;
    tween.fill_from_object(quad, 0x8D | CONTAINER_EXTRA_STREAMS);
    ASSERT_EQ(tween.format, 5);
    ASSERT_EQ(tween.stream_count, 1);
    tween.tween_factor = 0.5f;

    auto draw = [&] {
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
    draw();
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 0);
    r->end_frame();

    d3d9_force_device_lost(d3d8_wrapped_device(r->device), 1);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_FALSE(r->begin_frame());
    EXPECT_EQ(r->tween_vertex_shader, 0u);
    ASSERT_TRUE(r->begin_frame());
    draw();
    EXPECT_EQ(d3d8_trace_count("CreateVertexShader("), 1);
    EXPECT_EQ(d3d8_trace_count("DrawIndexedPrimitive("), 1);
    r->end_frame();
}

} // namespace
