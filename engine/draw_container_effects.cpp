// The environment-map, bump and horizon paths of the container draw, and the
// choice of the bump and horizon techniques.
#include "engine/render_steps.h"
#include "engine/builtin_effects.h"
#include "engine/bump_technique.h"
#include "engine/draw_container.h"
#include "engine/texture_manager.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// The view matrix maps world to camera, so the translation row of its inverse is the camera's
// world position. For an unrotated view with _43 = 10 the result is (0, 0, -10).
Vec3 camera_position(RenderDevice* device)
{
    const D3DXMATRIX view = device_transform(device, D3DTS_VIEW);
    // Starting from a copy gives the matrix defined contents even if the view cannot be inverted.
    D3DXMATRIX inverse = view;
    D3DXMatrixInverse(&inverse, nullptr, &view);
    Vec3 e;
    e.set(inverse._41, inverse._42, inverse._43);
    return e;
}

// (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A zero vector yields a default Vec3 instead of
// a division by zero.
Vec3 normalised(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    Vec3 v;
    if (length > 0.0f)
        v.set(x / length, y / length, z / length);
    return v;
}

// The transforms are read back from the device, so they must be set there before the draw. World
// stays apart from the combined matrix so that the effect can work with world positions, the space
// in which the lights are given.
void set_world_and_view_projection(const ContainerDraw& d, RenderEffect* effect)
{
    const D3DXMATRIX world = device_transform(d.device, D3DTS_WORLD);
    const D3DXMATRIX view = device_transform(d.device, D3DTS_VIEW);
    const D3DXMATRIX projection = device_transform(d.device, D3DTS_PROJECTION);
    D3DXMATRIX view_projection;
    D3DXMatrixMultiply(&view_projection, &view, &projection);
    effect->SetMatrix("matWorld", &world);
    effect->SetMatrix("matViewProj", &view_projection);
}

// Light vectors and strengths of the container's three bump lights.
void set_bump_lights(const ContainerDraw& d, RenderEffect* effect, bool plain)
{
    static const char* const LIGHT_NAMES[3] = {"vecLight1", "vecLight2", "vecLight3"};
    static const char* const VAR_NAMES[3] = {"vecVar1", "vecVar2", "vecVar3"};
    for (int k = 0; k < 3; ++k) {
        const int slot = d.c.bump_lights[k];
        // An unused or out-of-range slot is skipped, and its two parameters keep the values they
        // had.
        if (slot < 0 || slot >= RENDERER_LIGHT_SLOTS)
            continue;
        const LightSlot& light = d.r.lights[slot];
        set_vector(effect, LIGHT_NAMES[k], light.position[0], light.position[1], light.position[2], 0.0f);
        // The falloff code in effect_text_writer.h takes strength / distance off a brightness of 1
        // for each light: strength 2 at distance 8 removes 0.25. Plain sends zero strength, so in
        // that code the lights take nothing away.
        const float v = plain ? 0.0f : light.strength;
        set_vector(effect, VAR_NAMES[k], v, v, v, 0.0f);
    }
}

// Binds a texture of a manager on a stage (none when the id names none).
void bind_managed(const ContainerDraw& d, TextureManager* manager, DWORD stage, int id)
{
    TextureRecord* record = manager->get(id);
    d.device->SetTexture(stage, record ? record->texture() : nullptr);
}

} // namespace

// Expects the two textures already bound on stages 0 and 1. The camera's direction from the
// container's reference point, and in the lit case the nearest lights, give the vectors and the
// matLight matrix; both variants then share the same binding and drawing steps.
int draw_env_map(const ContainerDraw& d, const DrawRun* run)
{
    Renderer& r = d.r;
    if (!r.env_maps_made) {
        for (int index : {EFFECT_ENV_MAP_A, EFFECT_ENV_MAP_B})
            if (HRESULT hr = create_builtin_effect(r, index); FAILED(hr))
                return hr;
        // Set only after both effects exist, so a failed creation is tried again on the next draw.
        r.env_maps_made = 1;
    }
    const bool lit = r.options.get("EM") == 1;
    RenderEffect* effect = r.effects[lit ? EFFECT_ENV_MAP_B : EFFECT_ENV_MAP_A];
    const Vec3 e = camera_position(d.device);
    const Vec3& p = d.c.reference_point;
    const Vec3 dir = normalised(e.x - p.x, e.y - p.y, e.z - p.z);
    // Unlit drawing keeps this value, so vecLight and matLight both follow the camera direction.
    Vec3 light = dir;
    if (lit) {
        Vec3 second;
        // Both lights are chosen by their distance from the camera, not from the container. The
        // vectors point from the light towards the camera; without a second light, vecLight2 gets
        // the default Vec3.
        const int nearest = r.nearest_light(e.x, e.y, e.z);
        if (nearest >= 0) {
            const float* lp = r.lights[nearest].position;
            light = normalised(e.x - lp[0], e.y - lp[1], e.z - lp[2]);
            const int other = r.nearest_other_light(nearest, e.x, e.y, e.z);
            if (other >= 0) {
                const float* op = r.lights[other].position;
                second = normalised(e.x - op[0], e.y - op[1], e.z - op[2]);
            }
        } else {
            light = Vec3();
        }
        set_vector(effect, "vecLight", light.x, light.y, light.z, 1.0f);
        set_vector(effect, "vecLight2", second.x, second.y, second.z, 1.0f);
        set_vector(effect, "ambient", 0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        set_vector(effect, "vecLight", dir.x, dir.y, dir.z, 1.0f);
    }
    Mat4 look;
    look.set_look(light.x, light.y, light.z, -dir.x, -dir.y, -dir.z, 0.0f);
    D3DXMATRIX light_matrix;
    // Copies in the same element order, without transposing: element 6 goes to m[1][2]. The shadow
    // path has to transpose its matrix instead.
    for (int i = 0; i < 16; ++i)
        light_matrix.m[i / 4][i % 4] = look.m[i];
    effect->SetMatrix("matLight", &light_matrix);
    set_world_and_view_projection(d, effect);
    set_vector(effect, "posCamera", e.x, e.y, e.z, 0.0f);
    hand_over_stage_texture(d, effect, 1, "texMap");
    hand_over_stage_texture(d, effect, 0, "texEnvMap");
    // The stride and the vertex format describe the same vertices and have to change together.
    render_bind_stream(d.device, 0, d.c.vertex_buffer, 32);
    render_select_fvf(d.device, 0x112);
    render_bind_indices(d.device, d.c.index_buffer);
    run_effect_loop(d, effect, run);
    release_scratch_textures(r);
    return 0;
}

// Parameters common to the container are set once, then each matching run gets its own textures
// and its own effect loop. Group order comes from run_groups, and blending from the "transparent"
// parameter, not from set_run_blend.
int draw_bump_runs(const ContainerDraw& d)
{
    Renderer& r = d.r;
    // EFFECT_BUMP is created last, so once this block has succeeded its presence stands for both
    // effects. If it fails, the next draw enters the block again.
    if (!r.effects[EFFECT_BUMP]) {
        if (HRESULT hr = create_builtin_effect(r, EFFECT_LIT_BUMP); FAILED(hr))
            return hr;
        if (HRESULT hr = create_builtin_effect(r, EFFECT_BUMP); FAILED(hr))
            return hr;
    }
    const bool stencil_target = r.options.get("RT") == RT_STENCIL_SHADOW;
    const bool lit = r.options.get("Ba") != 0;
    RenderEffect* effect = nullptr;
    if (stencil_target) {
        effect = r.effects[EFFECT_BUMP];
        effect->SetTechnique("T5");
        // T5 has just replaced the technique on an effect that normal drawing may share. Clearing
        // the current effect makes the next normal draw choose its technique again; otherwise it
        // could go on with T5.
        r.current_bump_effect = nullptr;
    } else {
        // The choice is kept between draws, so a change of "Ba" takes hold only once
        // current_bump_effect is cleared or select_techniques runs.
        if (!r.current_bump_effect) {
            r.current_bump_effect = r.effects[lit ? EFFECT_LIT_BUMP : EFFECT_BUMP];
            r.current_bump_effect->SetTechnique(bump_technique(r));
        }
        effect = r.current_bump_effect;
    }
    render_bind_indices(d.device, d.c.index_buffer);
    if (lit && !stencil_target)
        set_bump_lights(d, effect, false);
    set_world_and_view_projection(d, effect);
    int groups[2];
    const int group_count = run_groups(r, groups);
    for (int g = 0; g < group_count; ++g)
        for (const DrawRun* run = d.c.runs.first; run; run = run->next) {
            if (run->group != groups[g])
                continue;
            if (stencil_target) {
                d.device->SetTexture(1, r.black_texture);
                d.device->SetTexture(0, r.black_texture);
                hand_over_stage_texture(d, effect, 1, "tex");
                hand_over_stage_texture(d, effect, 0, "lightmap");
                hand_over_stage_texture(d, effect, 1, "vectors");
                hand_over_stage_texture(d, effect, 0, "bump");
                render_set_effect_dword(effect, "transparent", FALSE);
            } else {
                // Stages 0 and 1 only carry textures to the effect and are reused within a run, so
                // each bind must be followed by its hand-over before that stage is bound again.
                // Note the pairing: "tex" takes third_id from the lightmap manager, "lightmap"
                // takes base_id from the main one.
                bind_managed(d, r.lightmap_textures, 1, run->third_id);
                hand_over_stage_texture(d, effect, 1, "tex");
                bind_managed(d, r.main_textures, 0, run->base_id);
                hand_over_stage_texture(d, effect, 0, "lightmap");
                bind_managed(d, r.lightmap_textures, 0, run->fourth_id);
                hand_over_stage_texture(d, effect, 0, "vectors");
                bind_managed(d, r.main_textures, 1, run->base_id + r.effect_texture_offset);
                hand_over_stage_texture(d, effect, 1, "bump");
                // A nonzero group turns blending on in effects that use EFFECT_TRANSPARENT_BLEND.
                render_set_effect_dword(effect, "transparent", run->group != 0);
            }
            run_effect_loop(d, effect, run);
            // Each run takes up to four scratch slots; without this release later runs would find
            // none free and keep the earlier textures.
            release_scratch_textures(r);
        }
    return 0;
}

// Works like draw_bump_runs but hands over six textures per run, so six scratch slots must be free
// at the start of each run.
int draw_horizon_runs(const ContainerDraw& d)
{
    Renderer& r = d.r;
    if (HRESULT hr = create_builtin_effect(r, EFFECT_HORIZON); FAILED(hr))
        return hr;
    // Techniques are chosen here only when no horizon effect is current; a negative result ends
    // the draw before any device state is changed.
    if (!r.current_horizon_effect)
        if (int result = r.select_techniques(); result < 0)
            return result;
    RenderEffect* effect = r.effects[EFFECT_HORIZON];
    // A plain container gets zero light strengths and is drawn without transparency, even for runs
    // of group 1.
    const bool plain = d.c.flags & CONTAINER_HORIZON_PLAIN;
    const bool stencil_target = r.options.get("RT") == RT_STENCIL_SHADOW;
    render_bind_indices(d.device, d.c.index_buffer);
    const Vec3 e = camera_position(d.device);
    set_vector(effect, "Eye", e.x, e.y, e.z, 0.0f);
    set_bump_lights(d, effect, plain);
    set_world_and_view_projection(d, effect);
    static const char* const NAMES[6] = {"tex", "lightmap", "vectors", "bump", "displace", "horizon"};
    int groups[2];
    const int group_count = run_groups(r, groups);
    for (int g = 0; g < group_count; ++g)
        for (const DrawRun* run = d.c.runs.first; run; run = run->next) {
            if (run->group != groups[g])
                continue;
            if (stencil_target) {
                d.device->SetTexture(1, r.black_texture);
                d.device->SetTexture(0, r.black_texture);
                // Even entries go through stage 1 and odd ones through stage 0; both hold the
                // black texture, so all six parameters receive it.
                for (int k = 0; k < 6; ++k)
                    hand_over_stage_texture(d, effect, k % 2 == 0 ? 1 : 0, NAMES[k]);
            } else {
                bind_managed(d, r.lightmap_textures, 1, run->third_id);
                hand_over_stage_texture(d, effect, 1, NAMES[0]);
                bind_managed(d, r.main_textures, 0, run->base_id);
                hand_over_stage_texture(d, effect, 0, NAMES[1]);
                bind_managed(d, r.lightmap_textures, 0, run->fourth_id);
                hand_over_stage_texture(d, effect, 0, NAMES[2]);
                bind_managed(d, r.main_textures, 1, run->base_id + r.effect_texture_offset);
                hand_over_stage_texture(d, effect, 1, NAMES[3]);
                // The companion textures lie at fixed distances from the base id: with a base_id
                // of 12 and a lightmap_id_base of 1000, "displace" uses id 1012. "horizon" is
                // found the same way from second_lightmap_id_base.
                bind_managed(d, r.main_textures, 0, run->base_id + r.lightmap_id_base);
                hand_over_stage_texture(d, effect, 0, NAMES[4]);
                bind_managed(d, r.main_textures, 0, run->base_id + r.second_lightmap_id_base);
                hand_over_stage_texture(d, effect, 0, NAMES[5]);
            }
            render_set_effect_dword(effect, "transparent", !plain && run->group != 0 && !stencil_target);
            run_effect_loop(d, effect, run);
            release_scratch_textures(r);
        }
    return 0;
}

// Leaves the bump choice alone while EFFECT_BUMP does not exist; the result reports the horizon
// selection only.
int Renderer::select_techniques()
{
    if (effects[EFFECT_BUMP]) {
        select_bump_techniques();
        // The lit effect is taken only if it has been made, so the current effect cannot become
        // null here.
        current_bump_effect = effects[options.get("Ba") != 0 && effects[EFFECT_LIT_BUMP] ? EFFECT_LIT_BUMP
                                                                                       : EFFECT_BUMP];
    }
    return select_horizon_technique();
}
