// A tweened container in the renderer's Direct3D 9 form draws halfway between
// its two key frames at tween factor 0.5: the pixels of the table that the
// Direct3D 8 form's tween test checks too.
#include "tests/engine/containers/tween_pixels.h"

namespace {

using TweenDraw = ContainerFixture;

TEST_F(TweenDraw, HalfwayTweenDrawsBetweenTheKeyFrames)
{
    VertexBufferContainer tween;
    fill_tween_container(tween);
    light_for_tween_pixels(*r);
    ASSERT_TRUE(r->begin_frame());
    clear();
    r->current_container = &tween;
    EXPECT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
    expect_tween_halfway_pixels([this](int x, int y) { return pixel(x, y); });
    r->end_frame();
}

} // namespace
