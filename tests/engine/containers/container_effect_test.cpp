// Effects attached to containers from shader scripts, their parameters and
// textures, and the per-frame vertex updates.
#include "engine/renderer.h"
#include "engine/texture_manager.h"
#include "platform/d3dx9/d3dx9.h"
#include "tests/engine/containers/container_fixture.h"
#include "tests/engine/containers/flat_script.h"

#include <cmath>

namespace {

// Attaches effects to a container, sets their parameters and hands them textures, then checks the
// result in pixels or in the traced device calls. Other tests rewrite vertices from normals or
// from two objects and read the vertex buffer back. The shared quad covers only the left half of
// the screen, so a pixel at a quarter of the width shows the draw and one at three quarters shows
// the background. A container is drawn by making it the renderer's current one, and that pointer
// is cleared again after the draw.
class ContainerEffect : public ContainerFixture {
protected:
    Object3D quad;
    VertexBufferContainer c;

    void SetUp() override
    {
        // The base set-up must come first, since filling the container creates buffers on the
        // device.
        ContainerFixture::SetUp();
        screen_quad(quad, -1, 0);
        c.fill_from_object(quad, 0x8D);
    }
};

TEST_F(ContainerEffect, AttachedScriptDrawsWithItsParameters)
{
    // Null means success; a failure comes back as a message.
    ASSERT_EQ(c.attach_shader_script(FLAT_SCRIPT), nullptr);
    ASSERT_NE(c.effect, nullptr);
    EXPECT_TRUE(c.flags & CONTAINER_HAS_EFFECT);
    // Kept to show by address that the second attach reuses both objects. The flag is cleared
    // before it, so the attach must also set the flag again.
    ShaderScriptCompiler* compiler = c.compiler;
    ID3DXEffect* effect = c.effect;
    // A second attach compiles nothing.
    c.flags &= ~CONTAINER_HAS_EFFECT;
    EXPECT_EQ(c.attach_shader_script(FLAT_SCRIPT), nullptr);
    EXPECT_EQ(c.compiler, compiler);
    EXPECT_EQ(c.effect, effect);
    EXPECT_TRUE(c.flags & CONTAINER_HAS_EFFECT);

    solid_texture(3, 255, 255, 255);
    r->bind_texture(3);
    c.set_effect_texture_name("tex", 6);
    c.set_effect_world("WORLD");
    c.set_effect_view_projection("VIEWPROJ");
    // Over a white texture the parameter alone gives the colour: 0, 1 and 0.5 become 0x00FF7F, as
    // checked below.
    c.set_effect_vector("color", 0.0f, 1.0f, 0.5f);
    clear();
    r->current_container = &c;
    EXPECT_EQ(r->draw_current_container(), 0);
    EXPECT_EQ(c.effect_texture_count, 0);
    // Texture hand-over through named entries needs runs; bind it directly for the whole draw.
    c.bind_effect_texture("tex", 3);
    EXPECT_EQ(c.effect_texture_count, 1);
    EXPECT_EQ(r->draw_current_container(), 0);
    // The draw lets go of the textures handed over for it, so each draw needs its own hand-over.
    EXPECT_EQ(c.effect_texture_count, 0);
    r->current_container = nullptr;
    EXPECT_TRUE(near(pixel(SCREEN_W / 4, SCREEN_H / 2), 0x00FF7F));
    EXPECT_EQ(pixel(3 * SCREEN_W / 4, SCREEN_H / 2), 0u);

    // A script the device refuses reports it, and keeps reporting it.
    VertexBufferContainer broken;
    // A fresh container is needed, because c already holds a working effect and would not compile
    // the script.
    broken.fill_from_object(quad, 0x8D);
    const char* first = broken.attach_shader_script("[VERTEXFORMAT]\nXYZ\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos=;\n");
    EXPECT_STREQ(first, "ERROR Create Effect");
    EXPECT_FALSE(broken.flags & CONTAINER_HAS_EFFECT);
    // Even a good script gets the old error: the failed attempt is remembered and not repeated.
    EXPECT_STREQ(broken.attach_shader_script(FLAT_SCRIPT), "ERROR Create Effect");
    EXPECT_FALSE(broken.flags & CONTAINER_HAS_EFFECT);
}

TEST_F(ContainerEffect, TexturesHandedOverClampedAndTheRenderersBindingRestored)
{
    // Setters and hand-overs do nothing without an effect.
    trace_from_here();
    // No script is attached yet, so these calls must reach the device with nothing at all, not
    // even a texture bind.
    c.set_effect_vector("color", 1, 1, 1);
    c.set_effect_scalar("color", 1);
    c.bind_effect_texture("tex", -1);
    c.bind_effect_lightmap("tex", 0);
    d3d9_trace_enable(false);
    EXPECT_TRUE(d3d9_trace_calls().empty());
    EXPECT_EQ(c.effect_texture_count, 0);

    r->targets_enabled = 1;
    r->target_count = 1;
    r->create_targets();
    // Index -1 in the hand-over below stands for this first render target, so it has to exist.
    ASSERT_NE(r->target_textures[0], nullptr);
    ASSERT_EQ(c.attach_shader_script(FLAT_SCRIPT), nullptr);
    solid_texture(3, 255, 255, 255);
    r->bind_texture(3);
    trace_from_here();
    c.bind_effect_texture("tex", -1);
    d3d9_trace_enable(false);
    // The target's texture goes on stage 0 with clamped addressing (3) and linear filters (2), and
    // is fetched back from the device. Then the renderer's own texture returns with wrapped
    // addressing (1).
    EXPECT_EQ(trace_lines({"SetTexture(", "SetSamplerState(0,", "GetTexture("}),
              (std::vector<std::string>{"SetTexture(0, obj)", "SetSamplerState(0, 1, 3)", "SetSamplerState(0, 2, 3)",
                                        "SetSamplerState(0, 7, 0)", "SetSamplerState(0, 5, 2)",
                                        "SetSamplerState(0, 6, 2)", "GetTexture(0)", "SetTexture(0, obj)",
                                        "SetSamplerState(0, 1, 1)", "SetSamplerState(0, 2, 1)",
                                        "SetSamplerState(0, 7, 0)"}));
    EXPECT_EQ(c.effect_textures[0], r->target_textures[0]);
    IDirect3DBaseTexture9* bound = nullptr;
    r->device->GetTexture(0, &bound);
    EXPECT_EQ(bound, r->main_textures->get(3)->texture());
    // GetTexture adds a reference, which has to be given back here.
    bound->Release();
    // Six hand-overs fit between two draws; a seventh is refused.
    for (int i = 0; i < 8; ++i)
        c.bind_effect_texture("tex", 3);
    // One hand-over was made before the loop, so five of its eight calls fit and three are
    // refused.
    EXPECT_EQ(c.effect_texture_count, 6);
    c.release_effect_textures();
    EXPECT_EQ(c.effect_texture_count, 0);
}

// Reads one vertex of a 32-byte layout: colour at byte 12, u at 16 and v at 20. For vertex 1 these
// are bytes 44, 48 and 52. The result holds u, v and the grey as 0..1; the index must be below the
// container's vertex capacity.
Vec3 uv_and_grey(VertexBufferContainer& c, int vertex)
{
    const std::vector<uint8_t> bytes = buffer_bytes(c.vertex_buffer, static_cast<size_t>(c.vertex_capacity) * 32);
    Vec3 out;
    memcpy(&out.x, &bytes[vertex * 32 + 16], 4);
    memcpy(&out.y, &bytes[vertex * 32 + 20], 4);
    out.z = bytes[vertex * 32 + 12 + 1] / 255.0f;  // green byte of the colour
    return out;
}

TEST_F(ContainerEffect, SphereMappingAndEnvironmentUpdatesFromNormals)
{
    Object3D o;
    screen_quad(o);
    // Unit normals with easy numbers: x of 0.6 gives u = 0.6 / 2 + 0.5 = 0.8. The third normal is
    // not a number and must come out black instead of spreading into the colour.
    o.vertices[0].normal = v3(0.6f, 0.0f, -0.8f);
    o.vertices[1].normal = v3(0.0f, 0.6f, 0.8f);
    o.vertices[2].normal = v3(0.0f, 0.0f, std::nanf(""));
    VertexBufferContainer s;
    s.fill_sphere_mapped(o);
    EXPECT_EQ(s.format, 4);
    EXPECT_EQ(s.source_object, &o);
    // The mapping is written into the source object too, not just into the buffer.
    EXPECT_FLOAT_EQ(o.vertices[0].uv0.u, 0.8f);
    EXPECT_EQ(uv_and_grey(s, 0).z, 0.0f);  // turned away: black
    EXPECT_NEAR(uv_and_grey(s, 1).z, 0.8f, 0.005f);
    EXPECT_EQ(uv_and_grey(s, 2).z, 0.0f);
    EXPECT_FLOAT_EQ(o.vertices[1].uv1.u, 1.0f);  // the old uv0 moved to uv1

    o.vertices[2].normal = v3(0.0f, 0.0f, 1.0f);
    Mat4 identity;
    // At a blend of 1 the normals no longer count: each vertex gets the centre of the map and full
    // white.
    s.update_env_map_blended(identity, o, 1.0f);
    for (int i = 0; i < 4; ++i) {
        const Vec3 v = uv_and_grey(s, i);
        EXPECT_EQ(v.x, 0.5f) << i;
        EXPECT_EQ(v.y, 0.5f) << i;
        EXPECT_EQ(v.z, 1.0f) << i;
    }
    s.update_env_map_blended(identity, o, 0.0f);
    const std::vector<uint8_t> blended = buffer_bytes(s.vertex_buffer, 4 * 32);
    s.update_env_map(identity, o);
    // A blend of 0 must match the plain update byte for byte.
    EXPECT_EQ(buffer_bytes(s.vertex_buffer, 4 * 32), blended);
    // Grey -n'.z, at least 0.5; scaled by t.
    EXPECT_NEAR(uv_and_grey(s, 0).z, 0.8f, 0.005f);
    EXPECT_NEAR(uv_and_grey(s, 1).z, 0.5f, 0.005f);
    s.update_env_map_scaled(identity, o, 0.5f);
    // The scale comes after the lower limit: 0.8 * 0.5 gives 0.4, which is not raised to 0.5
    // again.
    EXPECT_NEAR(uv_and_grey(s, 0).z, 0.4f, 0.005f);

    // An object shorter than the container updates only what it has.
    Object3D shorter;
    fill_object(shorter, {v3(0, 0, 0)}, {});
    shorter.vertices[0].normal = v3(0, 0, -1);
    s.update_env_map(identity, shorter);
    EXPECT_EQ(uv_and_grey(s, 0).z, 1.0f);
}

TEST_F(ContainerEffect, MorphAndRelightFollowTheObjects)
{
    Object3D a, b;
    fill_object(a, {v3(0, 0, 0), v3(1, 1, 1)}, {{0, 1, 1, 0}});
    fill_object(b, {v3(2, 4, 6), v3(1, 1, 1)}, {{0, 1, 1, 0}});
    VertexBufferContainer m;
    m.fill_from_object(a, CONTAINER_POSITION | CONTAINER_COLOR4);
    // Going back from 1 to 0.5 shows that each call starts from the two objects and not from what
    // the buffer held. At 0.5 the first vertex is at (1, 2, 3).
    for (float t : {0.0f, 1.0f, 0.5f}) {
        m.morph(a, b, t);
        const std::vector<uint8_t> bytes = buffer_bytes(m.vertex_buffer, 2 * 24);
        const Vec3 p = vertex_vec3(bytes, 24, 0, 0);
        EXPECT_EQ(p.x, 2 * t);
        EXPECT_EQ(p.y, 4 * t);
        EXPECT_EQ(p.z, 6 * t);
    }
    // Grey from the transformed normal's z, within 0.4 .. 1; alpha as given.
    a.vertices[0].normal = v3(0, 0, 0.2f);
    a.vertices[1].normal = v3(0, 0, 3.0f);
    r->current_container = &m;
    r->relight_current_container(0.5f, &a, Mat4());
    r->current_container = nullptr;
    const std::vector<uint8_t> bytes = buffer_bytes(m.vertex_buffer, 2 * 24);
    uint32_t colours[2];
    // The colour follows the 12 bytes of position, so with 24 bytes a vertex it sits at 12 and at
    // 24 + 12 = 36.
    memcpy(&colours[0], &bytes[12], 4);
    memcpy(&colours[1], &bytes[36], 4);
    // 0.2 is raised to 0.4, and 0.4 * 255 = 102 is 0x66; 3.0 is cut to 1, or 0xFF. An alpha of 0.5
    // gives 0x7F.
    EXPECT_EQ(colours[0], 0x7F666666u);
    EXPECT_EQ(colours[1], 0x7FFFFFFFu);
    // Only the colour is limited; the object keeps the transformed normal as it came out.
    EXPECT_EQ(a.vertices[1].transformed_normal.z, 3.0f);
    r->relight_current_container(1.0f, &a, Mat4());  // no container: nothing happens
}

TEST_F(ContainerEffect, LitFormat5TakesTheMaterialOfTheBoundTexture)
{
    solid_texture(4, 255, 255, 255);
    r->set_directional_light(0, 0, 0, 1, 1, 1, 1);
    r->enable_light(0);
    r->device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Without ambient light, the colour comes from light 0 and the material alone.
    r->device->SetRenderState(D3DRS_AMBIENT, 0);
    const struct {
        bool material;
        uint32_t colour;
    } CASES[] = {{false, 0xFFFFFF}, {true, 0xFF0000}};
    // The plain case has to run first, since a material set on texture 4 stays with it. The same
    // white texture then turns red through its material.
    for (const auto& k : CASES) {
        if (k.material)
            TextureMaterial::set_diffuse(r->texture_material(4), 1.0f, 0.0f, 0.0f, 1.0f);
        r->bind_texture(4);
        clear();
        r->current_container = &c;
        EXPECT_EQ(r->draw_current_container(), 0);
        r->current_container = nullptr;
        EXPECT_TRUE(near(pixel(SCREEN_W / 4, SCREEN_H / 2), k.colour, 4))
            << std::hex << pixel(SCREEN_W / 4, SCREEN_H / 2);
    }
    r->device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

} // namespace
