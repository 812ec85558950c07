// Rules every container draw path shares: draw ranges, the effect pass loop,
// run groups and their blending, texture hand-over and the lit material.
#include "engine/render_steps.h"
#include "engine/builtin_effects.h"
#include "engine/draw_container.h"
#include "engine/texture_manager.h"

// Integer division drops one or two leftover indices, and a container with fewer than three
// indices makes no draw call at all.
void draw_whole(const ContainerDraw& d)
{
    if (d.c.draw_index_count / 3 > 0)
        render_draw_indexed(d.device, 0, static_cast<UINT>(d.c.draw_vertex_count), 0,
                            static_cast<UINT>(d.c.draw_index_count / 3));
}

// end_index is one past the run's last index: first_index 30 and end_index 42 give 4 triangles. An
// empty or reversed range draws nothing.
void draw_run(const ContainerDraw& d, const DrawRun& run)
{
    const int triangles = (run.end_index - run.first_index) / 3;
    if (triangles <= 0)
        return;
    // A negative vertex_limit means the run has no vertex range of its own, so the container's
    // whole vertex count is given. Otherwise the limit is exclusive: lowest_vertex 100 and
    // vertex_limit 140 name 40 vertices.
    if (run.vertex_limit < 0)
        render_draw_indexed(d.device, 0, static_cast<UINT>(d.c.draw_vertex_count), static_cast<UINT>(run.first_index),
                            static_cast<UINT>(triangles));
    else
        render_draw_indexed(d.device, static_cast<UINT>(run.lowest_vertex),
                            static_cast<UINT>(run.vertex_limit - run.lowest_vertex), static_cast<UINT>(run.first_index),
                            static_cast<UINT>(triangles));
}

void run_effect_loop(const ContainerDraw& d, RenderEffect* effect, const DrawRun* run)
{
    UINT passes = 0;
    // If Begin fails nothing is drawn, End is not called, and the caller is not told.
    if (FAILED(effect->Begin(&passes, 0)))
        return;
    for (UINT i = 0; i < passes; ++i) {
        // With three passes the stencil operation is KEEP, KEEP, REPLACE, so only the finished
        // object marks the stencil. It is set before Pass, so a pass that assigns the same state
        // itself has the last word.
        if (d.replace_at_end)
            d.device->SetRenderState(D3DRS_STENCILPASS, i + 1 == passes ? D3DSTENCILOP_REPLACE : D3DSTENCILOP_KEEP);
        effect->Pass(i);
        if (run)
            draw_run(d, *run);
        else
            draw_whole(d);
    }
    effect->End();
}

// The caller's array needs room for two entries, though only the first is written when 1 is
// returned. Group 0 comes first because set_run_blend draws it unblended, and the blended group 1
// has to find it already in the frame.
int run_groups(const Renderer& r, int groups[2])
{
    switch (r.options.get("Md")) {
    case 0:
        groups[0] = 0;
        return 1;
    case 2:
        groups[0] = 1;
        return 1;
    default:
        // Only 0, 1 and 2 are ever set; anything else draws as the default.
        groups[0] = 0;
        groups[1] = 1;
        return 2;
    }
}

void set_run_blend(const ContainerDraw& d, const DrawRun& run)
{
    if (run.group == 0) {
        d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        return;
    }
    // Source alpha 0.25 gives a quarter of the run's colour over three quarters of the frame.
    d.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// The caller must have bound the texture on the stage beforehand. GetTexture adds a reference,
// which the slot holds until release_scratch_textures. An empty stage passes null to the parameter
// and leaves the slot free; with no free slot the parameter is not touched.
void hand_over_stage_texture(const ContainerDraw& d, RenderEffect* effect, DWORD stage, const char* name)
{
    for (RenderTexture*& slot : d.r.scratch_textures) {
        if (slot)
            continue;
        RenderBaseTexture* texture = nullptr;
        d.device->GetTexture(stage, &texture);
        slot = static_cast<RenderTexture*>(texture);
        effect->SetTexture(name, texture);
        return;
    }
}

void release_scratch_textures(Renderer& r)
{
    for (RenderTexture*& slot : r.scratch_textures)
        release_and_clear(slot);
}

void set_lit_material(Renderer& r, int id)
{
    D3DMATERIAL9 material = {};
    // A negative id skips the lookup and, like an id without a record or material, ends in the
    // white fallback. Emissive stays zero in both cases.
    const TextureRecord* record = id >= 0 ? r.main_textures->get(id) : nullptr;
    if (record && record->material) {
        const TextureMaterial& m = *record->material;
        material.Ambient = {m.ambient[0], m.ambient[1], m.ambient[2], m.ambient[3]};
        material.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
        material.Specular = {m.specular[0], m.specular[1], m.specular[2], m.specular[3]};
        material.Power = static_cast<float>(m.power);
    } else {
        material.Ambient = material.Diffuse = material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        material.Power = 20.0f;
    }
    r.device->SetMaterial(&material);
}

int draw_two_texture(const ContainerDraw& d, const DrawRun* run)
{
    Renderer& r = d.r;
    for (int i = 0; i < 4; ++i)
        if (HRESULT hr = create_builtin_effect(r, EFFECT_TWO_TEXTURE_FIRST + i); FAILED(hr))
            return hr;
    const bool add0 = r.stage0_op == D3DTOP_ADD;
    const bool add1 = r.stage1_op == D3DTOP_ADD;
    // The four effects are ordered by the two stage operations: add on stage 0 counts 2, add on
    // stage 1 counts 1. Add on stage 0 alone therefore picks the first index plus 2.
    RenderEffect* effect = r.effects[EFFECT_TWO_TEXTURE_FIRST + (add0 ? 2 : 0) + (add1 ? 1 : 0)];
    hand_over_stage_texture(d, effect, 0, "tex1");
    hand_over_stage_texture(d, effect, 1, "tex2");
    render_set_effect_dword(effect, "coord0", static_cast<DWORD>(d.coord0));
    render_set_effect_dword(effect, "coord1", static_cast<DWORD>(d.coord1));
    // Only the indices are bound here; the vertex stream and format stay as the caller left them.
    render_bind_indices(d.device, d.c.index_buffer);
    run_effect_loop(d, effect, run);
    release_scratch_textures(r);
    return 0;
}

D3DXMATRIX device_transform(RenderDevice* device, D3DTRANSFORMSTATETYPE which)
{
    D3DXMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    device->GetTransform(which, &m);
    return m;
}

void set_vector(RenderEffect* effect, const char* name, float x, float y, float z, float w)
{
    const D3DXVECTOR4 v = {x, y, z, w};
    effect->SetVector(name, &v);
}
