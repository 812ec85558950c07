// Drawing the renderer's current container: stream set-up by vertex format,
// then the path its runs, flags and format choose.
#include "engine/render_steps.h"
#include "engine/draw_container.h"
#include "engine/builtin_effects.h"
#include "engine/texture_manager.h"
#include "engine/tween_layout.h"

#include <cstring>

namespace {

void set_stage1_wrap_sampler(RenderDevice* device)
{
    render_set_sampler(device, 1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    render_set_sampler(device, 1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    render_set_sampler(device, 1, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

void set_stream(RenderDevice* device, VertexBufferContainer& c, UINT stride, DWORD fvf)
{
    render_bind_stream(device, 0, c.vertex_buffer, stride);
    render_select_fvf(device, fvf);
}

// Stream, FVF and per-format states; sets the coordinate sets of the two textures.
void set_up_streams(ContainerDraw& d)
{
    RenderDevice* device = d.device;
    VertexBufferContainer& c = d.c;
    switch (c.format) {
    case 0: case 1: case 3:
        set_stream(device, c, 24, 0x142);
        break;
    case 2:
        device->SetTexture(0, nullptr);
        set_stream(device, c, 16, 0x42);
        break;
    case 4: case 36:
        set_stream(device, c, c.format == 4 ? 32 : 52, c.format == 4 ? 0x242 : 0x124E);
        break;
    case 6: case 38:
        set_stream(device, c, c.format == 6 ? 32 : 52, c.format == 6 ? 0x242 : 0x124E);
        d.coord0 = 1;
        d.coord1 = 0;
        break;
    case 5:
        if (c.flags & CONTAINER_SHADOW_VOLUME) {
            set_stream(device, c, 32, 0x112);
            break;
        }
        render_select_fvf(device, 0x112);
        if ((c.flags & CONTAINER_EXTRA_STREAMS) && c.streams && c.stream_count > 0) {
            select_tween_layout(d.r, TweenUse::fixed_function);
            device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
            float factor = c.tween_factor;
            DWORD bits;
            static_assert(sizeof bits == sizeof factor);
            memcpy(&bits, &factor, sizeof bits);
            device->SetRenderState(D3DRS_TWEENFACTOR, bits);
            render_bind_stream(device, 0, c.vertex_buffer, 32);
            render_bind_stream(device, 1, c.streams[0], 32);
        } else {
            render_bind_stream(device, 0, c.vertex_buffer, 32);
        }
        set_lit_material(d.r, d.r.bound_texture_stage0);
        break;
    case 7: case 9:
        set_stage1_wrap_sampler(device);
        set_stream(device, c, c.format == 7 ? 40 : 60, c.format == 7 ? 0x342 : 0x452);
        break;
    case 32: case 33: case 35:
        set_stream(device, c, 44, 0x114E);
        break;
    case 34:
        device->SetTexture(0, nullptr);
        set_stream(device, c, 36, 0x104E);
        break;
    case 37:
        set_stream(device, c, 52, 0x111E);
        set_lit_material(d.r, d.r.bound_texture_stage0);
        break;
    case 39: case 41:
        set_stage1_wrap_sampler(device);
        set_stream(device, c, c.format == 39 ? 60 : 80, c.format == 39 ? 0x134E : 0x145E);
        break;
    default:
        break;
    }
}

void bind_lightmap_stage(Renderer& r, DWORD stage, int id)
{
    TextureRecord* record = r.lightmap_textures->get(id);
    r.device->SetTexture(stage, record ? record->texture() : nullptr);
}

// Hands the run's textures to the attached effect by the container's names.
void hand_run_textures(ContainerDraw& d, const DrawRun& run)
{
    VertexBufferContainer& c = d.c;
    const char* const* names = c.effect_texture_names;
    if (names[1]) c.bind_effect_texture(names[1], run.base_id);
    if (names[2]) c.bind_effect_texture(names[2], run.second_id);
    if (names[5]) c.bind_effect_texture(names[5], run.base_id + d.r.effect_texture_offset);
    if (names[3]) c.bind_effect_lightmap(names[3], run.third_id);
    if (names[4]) c.bind_effect_lightmap(names[4], run.fourth_id);
    if (names[6]) c.bind_effect_texture(names[6], d.r.bound_texture_stage0);
    if (names[7]) c.bind_effect_texture(names[7], d.r.bound_texture_stage1);
}

int draw_attached_effect_runs(ContainerDraw& d)
{
    VertexBufferContainer& c = d.c;
    render_bind_indices(d.device, c.index_buffer);
    int groups[2];
    const int group_count = run_groups(d.r, groups);
    for (int g = 0; g < group_count; ++g)
        for (DrawRun* run = c.runs.first; run; run = run->next) {
            if (run->group != groups[g])
                continue;
            set_run_blend(d, *run);
            hand_run_textures(d, *run);
            if (c.effect) {
                render_bind_indices(d.device, c.index_buffer);
                run_effect_loop(d, c.effect, run);
            }
            c.release_effect_textures();
        }
    return 0;
}

bool texture_exists(Renderer& r, int id)
{
    return r.main_textures->get(id) != nullptr;
}

int draw_fixed_function_runs(ContainerDraw& d)
{
    VertexBufferContainer& c = d.c;
    Renderer& r = d.r;
    render_bind_indices(d.device, c.index_buffer);
    int groups[2];
    const int group_count = run_groups(r, groups);
    for (int g = 0; g < group_count; ++g)
        for (DrawRun* run = c.runs.first; run; run = run->next) {
            if (run->group != groups[g])
                continue;
            set_run_blend(d, *run);
            if (c.format == 6) {
                bind_lightmap_stage(r, 0, run->third_id);
                if (texture_exists(r, run->base_id))
                    r.bind_texture_stage1(run->base_id);
            } else if (c.format == 4) {
                if (texture_exists(r, run->base_id))
                    r.bind_texture(run->base_id);
                if (texture_exists(r, run->second_id))
                    r.bind_texture_stage1(run->second_id);
            } else if (c.flags & CONTAINER_ENV_MAP) {
                if (texture_exists(r, run->base_id))
                    r.bind_texture_stage1(run->base_id);
                if (r.options.get("Me") == 0)
                    r.bind_texture(run->second_id);
            } else if (texture_exists(r, run->base_id)) {
                r.bind_texture(run->base_id);
            }
            if (c.format == 5)
                set_lit_material(r, run->base_id);
            if (c.flags & CONTAINER_ENV_MAP) {
                if (int result = draw_env_map(d, run))
                    return result;
            } else if (c.format == 4 || c.format == 6) {
                if (r.options.get("RT") == 19) {
                    d.device->SetTexture(0, r.black_texture);
                    d.device->SetTexture(1, r.black_texture);
                    d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                }
                if (int result = draw_two_texture(d, run))
                    return result;
            } else {
                if (d.replace_at_end)
                    d.device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
                draw_run(d, *run);
            }
        }
    return 0;
}

void draw_attached_effect(ContainerDraw& d)
{
    VertexBufferContainer& c = d.c;
    if (!c.effect)
        return;
    RenderDevice* device = d.device;
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    const bool tween = (c.flags & CONTAINER_EXTRA_STREAMS) && c.streams && c.stream_count > 0;
    if (tween) {
        render_select_fvf(device, 0x112);
        select_tween_layout(d.r, TweenUse::effect);
        render_bind_stream(device, 0, c.vertex_buffer, 32);
        render_bind_stream(device, 1, c.streams[0], 32);
    }
    render_bind_indices(device, c.index_buffer);
    run_effect_loop(d, c.effect, nullptr);
    c.release_effect_textures();
    end_tween_layout(d.r);
}

void finish(const ContainerDraw& d)
{
    RenderDevice* device = d.device;
    const VertexBufferContainer& c = d.c;
    if (c.format == 5 && !(c.flags & CONTAINER_SHADOW_VOLUME) && (c.flags & CONTAINER_EXTRA_STREAMS))
        end_tween_layout(d.r);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

} // namespace

int Renderer::draw_current_container()
{
    VertexBufferContainer* c = current_container;
    if (!c)
        return 0;
    frame_vertex_count += c->draw_vertex_count;
    frame_triangle_count += c->draw_index_count / 3;
    const bool replace_at_end = options.get("Stencil : Replace at End") != 0;
    flush_2d();
    if (!device)
        return 0;
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    end_tween_layout(*this);
    if (!targets_enabled && current_target != TARGET_BACK_BUFFER)
        return 0;
    // A container whose buffers could not be made has nothing to draw.
    if (!c->vertex_buffer || !c->index_buffer)
        return 0;

    ContainerDraw d{*this, *c, device, replace_at_end, 0, 1};
    set_up_streams(d);
    device->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<DWORD>(stage0_op));
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, static_cast<DWORD>(stage0_op));
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    int result = 0;
    if (c->has_runs) {
        if (c->format == 7)
            result = draw_bump_runs(d);
        else if (c->format == 9)
            result = draw_horizon_runs(d);
        else if (c->flags & CONTAINER_HAS_EFFECT)
            result = draw_attached_effect_runs(d);
        else
            result = draw_fixed_function_runs(d);
    } else if (c->flags & CONTAINER_HAS_EFFECT) {
        draw_attached_effect(d);
    } else if (c->flags & CONTAINER_SHADOW_VOLUME) {
        result = draw_shadow_volume(d);
        if (result == SHADOW_SKIPPED)
            return 0;
    } else if (c->format == 4 || c->format == 6) {
        result = draw_two_texture(d, nullptr);
    } else if (c->flags & CONTAINER_ENV_MAP) {
        result = draw_env_map(d, nullptr);
    } else {
        render_bind_indices(device, c->index_buffer);
        draw_whole(d);
    }
    if (result < 0)
        return result;
    finish(d);
    return 0;
}
