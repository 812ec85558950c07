// The shadow-volume path of the container draw: the container (and its
// companion) extruded away from a light into the stencil buffer, capped at
// the near plane or uncapped.
#include "engine/render_steps.h"
#include "engine/builtin_effects.h"
#include "engine/draw_container.h"
#include "engine/tween_layout.h"

#include <cmath>

namespace {

// Endings 1 and 2 are for the container and its companion; CAPPED_3 draws the container alone.
// Offset 3 has no name here, yet draw_shadow_volume creates all ten effects.
constexpr int CAPPED_1 = EFFECT_SHADOW_FIRST;
constexpr int CAPPED_2 = EFFECT_SHADOW_FIRST + 1;
constexpr int CAPPED_3 = EFFECT_SHADOW_FIRST + 2;
constexpr int CAPPED_TWEEN_1 = EFFECT_SHADOW_FIRST + 4;
constexpr int CAPPED_TWEEN_2 = EFFECT_SHADOW_FIRST + 5;
constexpr int UNCAPPED_1 = EFFECT_SHADOW_FIRST + 6;
constexpr int UNCAPPED_2 = EFFECT_SHADOW_FIRST + 7;
constexpr int UNCAPPED_TWEEN_1 = EFFECT_SHADOW_FIRST + 8;
constexpr int UNCAPPED_TWEEN_2 = EFFECT_SHADOW_FIRST + 9;

// Draws one container (the main one or the companion) with a shadow effect.
void draw_volume(const ContainerDraw& main, VertexBufferContainer& c, RenderEffect* effect, bool tween)
{
    if (!c.vertex_buffer || !c.index_buffer)
        return;
    // draw_whole takes its vertex and index counts from d.c, so the companion needs a
    // ContainerDraw of its own; reusing main would draw it with the main container's counts.
    const ContainerDraw d{main.r, c, main.device, main.replace_at_end, 0, 1};
    RenderDevice* device = main.device;
    render_select_fvf(device, 0x112);
    // Tweening needs a second vertex stream; a container without one is drawn from stream 0 alone.
    if (tween && c.streams && c.stream_count > 0) {
        select_tween_layout(main.r, TweenUse::effect);
        render_bind_stream(device, 1, c.streams[0], 32);
        set_vector(effect, "Interpolant", c.tween_factor, c.tween_factor, c.tween_factor, c.tween_factor);
    }
    render_bind_stream(device, 0, c.vertex_buffer, 32);
    render_bind_indices(device, c.index_buffer);
    run_effect_loop(d, effect, nullptr);
    end_tween_layout(main.r);
}

} // namespace

// Mode 1 draws uncapped volumes and returns early. Other modes first build a plane near the
// camera, may skip the object, and then draw with the matrix that projects onto that plane.
int draw_shadow_volume(const ContainerDraw& d)
{
    Renderer& r = d.r;
    VertexBufferContainer& c = d.c;
    if (!r.effects[CAPPED_1] || !r.effects[CAPPED_TWEEN_1] || !r.effects[UNCAPPED_1] || !r.effects[UNCAPPED_2] ||
        !r.effects[UNCAPPED_TWEEN_1] || !r.effects[UNCAPPED_TWEEN_2])
        for (int i = 0; i < 10; ++i)
            if (HRESULT hr = create_builtin_effect(r, EFFECT_SHADOW_FIRST + i); FAILED(hr))
                return hr;
    // Without a light there is no volume.
    if (c.shadow_light < 0 || c.shadow_light >= RENDERER_LIGHT_SLOTS)
        return SHADOW_SKIPPED;
    const float* light = r.lights[c.shadow_light].position;
    const float length = c.extrusion_length;
    const D3DXMATRIX world = device_transform(d.device, D3DTS_WORLD);
    const D3DXMATRIX view = device_transform(d.device, D3DTS_VIEW);
    const D3DXMATRIX projection = device_transform(d.device, D3DTS_PROJECTION);
    D3DXMATRIX view_projection;
    D3DXMatrixMultiply(&view_projection, &view, &projection);
    const bool tween = (c.flags & CONTAINER_EXTRA_STREAMS) != 0;
    const int mode = r.options.get("S4");

    // The light goes in as a world position, matching matWorld, and the extrusion length is
    // repeated in x, y and z.
    auto common = [&](RenderEffect* effect) {
        effect->SetMatrix("matWorld", &world);
        effect->SetMatrix("matViewProj", &view_projection);
        set_vector(effect, "Light", light[0], light[1], light[2], 0.0f);
        set_vector(effect, "Len", length, length, length, 0.0f);
    };

    if (mode == 1) {
        RenderEffect* first = r.effects[tween ? UNCAPPED_TWEEN_1 : UNCAPPED_1];
        RenderEffect* second = r.effects[tween ? UNCAPPED_TWEEN_2 : UNCAPPED_2];
        common(first);
        draw_volume(d, c, first, tween);
        if (c.companion) {
            common(second);
            draw_volume(d, *c.companion, second, tween);
        }
        return 0;
    }

    // Capped at a plane just in front of the near plane.
    const float z = r.near_clip + 0.005f;
    D3DXMATRIX inverse = view;
    D3DXMatrixInverse(&inverse, nullptr, &view);
    const float ex = inverse._41, ey = inverse._42, ez = inverse._43;
    // The third row of the inverse view is the camera's viewing axis in world space. It is
    // normalised so that the plane values below are true distances, even under a scaled view.
    float fx = inverse._31, fy = inverse._32, fz = inverse._33;
    const float f_length = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (f_length > 0.0f) {
        fx /= f_length;
        fy /= f_length;
        fz /= f_length;
    }
    // The plane passes through the point z units ahead of the camera, with the viewing axis as its
    // normal. For a camera at the origin looking along +z and z = 1.005 it is (0, 0, 1, -1.005): a
    // point at depth 5 gives 3.995, one at depth 0 gives -1.005.
    float plane[4] = {fx, fy, fz, -(fx * (ex + z * fx) + fy * (ey + z * fy) + fz * (ez + z * fz))};
    auto side = [&](float x, float y, float w) { return plane[0] * x + plane[1] * y + plane[2] * w + plane[3]; };
    const float light_side = side(light[0], light[1], light[2]);
    const float object_side = side(world._41, world._42, world._43);
    // With "S1" on, an object behind the plane is skipped if it lies farther from it than the
    // light: object -8 and light 3 skips, object -8 and light 10 draws. The object counts as its
    // world origin only, not its extent.
    if (r.options.get("S1") != 0 && object_side < 0.0f && std::fabs(object_side) > std::fabs(light_side))
        return SHADOW_SKIPPED;
    // Negating all four coefficients keeps the same plane but puts the light on its positive side:
    // -0.4 becomes 0.4.
    if (light_side < 0.0f)
        for (float& value : plane)
            value = -value;
    Mat4 shadow;
    shadow.set_planar_shadow(light[0], light[1], light[2], 1.0f, plane[0], plane[1], plane[2], plane[3]);
    D3DXMATRIX near_plane;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            near_plane.m[row][col] = shadow.m[4 * col + row];

    auto capped = [&](RenderEffect* effect) {
        common(effect);
        effect->SetMatrix("matProjNearPlane", &near_plane);
        // Must be the same distance as the one used to build the plane.
        set_vector(effect, "ZNear", z, z, z, z);
        effect->SetMatrix("matView", &view);
    };
    // Tweened containers use CAPPED_TWEEN_1 in every remaining mode; the companion joins only in
    // mode 0.
    if (tween) {
        capped(r.effects[CAPPED_TWEEN_1]);
        draw_volume(d, c, r.effects[CAPPED_TWEEN_1], true);
        if (mode == 0 && c.companion) {
            capped(r.effects[CAPPED_TWEEN_2]);
            draw_volume(d, *c.companion, r.effects[CAPPED_TWEEN_2], true);
        }
        return 0;
    }
    if (mode == 0) {
        capped(r.effects[CAPPED_1]);
        draw_volume(d, c, r.effects[CAPPED_1], false);
        if (c.companion) {
            capped(r.effects[CAPPED_2]);
            draw_volume(d, *c.companion, r.effects[CAPPED_2], false);
        }
    } else {
        // Remaining modes draw the main container alone, even if it has a companion.
        capped(r.effects[CAPPED_3]);
        draw_volume(d, c, r.effects[CAPPED_3], false);
    }
    return 0;
}
