// Shader scripts attached to containers in the renderer's Direct3D 8 form:
// compiled to the D3DX8 dialect, drawn, and drawn the same after a reset.
#include "engine/shader/shader_compiler.h"
#include "tests/engine/containers/container_fixture.h"
#include "tests/engine/containers/flat_script.h"

#include "platform/d3d8/d3d8_test_hooks.h"

namespace {

using AttachedEffectD3D8 = ContainerFixture;

TEST_F(AttachedEffectD3D8, ScriptCompilesToDeclarationBlocksAndDrawsAcrossAReset)
{
    Object3D quad;
    screen_quad(quad, -1, 0);
    VertexBufferContainer c;
    c.fill_from_object(quad, 0x8D);
    ASSERT_EQ(c.attach_shader_script(FLAT_SCRIPT), nullptr);
    ASSERT_NE(c.effect, nullptr);
    EXPECT_TRUE(c.flags & CONTAINER_HAS_EFFECT);
    EXPECT_NE(c.compiler->fetch_text(0).find("decl"), std::string::npos);

    solid_texture(3, 255, 255, 255);
    auto draw = [&] {
        r->bind_texture(3);
        c.set_effect_world("WORLD");
        c.set_effect_view_projection("VIEWPROJ");
        c.set_effect_vector("color", 0.0f, 1.0f, 0.5f);
        c.bind_effect_texture("tex", 3);
        clear();
        r->current_container = &c;
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        EXPECT_TRUE(near(pixel(SCREEN_W / 4, SCREEN_H / 2), 0x00FF7F));
        EXPECT_EQ(pixel(3 * SCREEN_W / 4, SCREEN_H / 2), 0u);
    };
    ASSERT_TRUE(r->begin_frame());
    draw();
    r->end_frame();

    d3d9_force_device_lost(d3d8_wrapped_device(r->device), 1);
    EXPECT_FALSE(r->begin_frame());
    EXPECT_FALSE(r->begin_frame());
    ASSERT_TRUE(r->begin_frame());
    identity_transforms();
    r->device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    draw();
    r->end_frame();
}

TEST_F(AttachedEffectD3D8, RefusedScriptReportsAndLeavesTheEffectFlagClear)
{
    Object3D quad;
    screen_quad(quad);
    VertexBufferContainer broken;
    broken.fill_from_object(quad, 0x8D);
    EXPECT_STREQ(broken.attach_shader_script("[VERTEXFORMAT]\nXYZ\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=;\n"),
                 "ERROR Create Effect");
    EXPECT_FALSE(broken.flags & CONTAINER_HAS_EFFECT);
}

} // namespace
