// A stencil shadow volume counted into the stencil buffer, compiled into a
// test program of each renderer form: one pass with two-sided stencil or two
// passes (the only form in Direct3D 8) leave the same counts.
#include "engine/renderer.h"
#include "tests/engine/containers/container_fixture.h"

namespace {

using ShadowVolumeStencil = ContainerFixture;

TEST_F(ShadowVolumeStencil, ShadowVolumeCountsIntoTheStencilWhereTheMovedEdgeLies)
{
    // A small quad facing the light; only its right edge (u = 1) is pushed away.
    Object3D quad;
    screen_quad(quad, -0.5f, 0.5f);
    for (int i = 0; i < 4; ++i)
        quad.vertices[i].position.y *= 0.5f;
    VertexBufferContainer volume;
    volume.fill_from_object(quad, 0x8D | CONTAINER_SHADOW_VOLUME);
    volume.shadow_light = 2;
    volume.extrusion_length = 0.25f;
    r->set_point_light(2, 0, 0, -1, 1, 1, 1, 0, 100);
    r->options.set("S4", 2);
    clear();
    r->current_container = &volume;
    ASSERT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
    // No colour was written.
    EXPECT_EQ(pixel(SCREEN_W / 2, SCREEN_H / 2), 0u);

    // Paint white where the stencil is not zero.
    RenderDevice* d = r->device;
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    d->SetRenderState(D3DRS_STENCILREF, 0);
    d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Object3D full;
    screen_quad(full);
    VertexBufferContainer paint;
    paint.fill_from_object(full, CONTAINER_POSITION | CONTAINER_COLOR3);
    r->set_state(5, 0);
    r->stage0_op = D3DTOP_SELECTARG2;
    r->current_container = &paint;
    ASSERT_EQ(r->draw_current_container(), 0);
    r->current_container = nullptr;
    d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    const auto at = [&](float x, float y) {
        return pixel(static_cast<int>((x + 1) / 2 * SCREEN_W), static_cast<int>((1 - y) / 2 * SCREEN_H));
    };
    EXPECT_EQ(at(0.0f, 0.0f), 0xFFFFFFu);   // inside the volume
    EXPECT_EQ(at(0.54f, 0.0f), 0xFFFFFFu);  // beyond the quad, where its right edge moved to
    EXPECT_EQ(at(0.62f, 0.0f), 0u);
    EXPECT_EQ(at(-0.54f, 0.0f), 0u);        // the left edge stayed
}

} // namespace
