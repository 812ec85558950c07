// The Direct3D 8 form of the renderer's differing device steps.
#include "engine/render_steps.h"

namespace {

// The Direct3D 8 stage state that holds a Direct3D 9 sampler state; 0 for
// one Direct3D 8 does not have.
DWORD stage_state_of(D3DSAMPLERSTATETYPE type)
{
    switch (type) {
    case D3DSAMP_ADDRESSU: return D3DTSS_ADDRESSU;
    case D3DSAMP_ADDRESSV: return D3DTSS_ADDRESSV;
    case D3DSAMP_BORDERCOLOR: return D3DTSS_BORDERCOLOR;
    case D3DSAMP_MAGFILTER: return D3DTSS_MAGFILTER;
    case D3DSAMP_MINFILTER: return D3DTSS_MINFILTER;
    case D3DSAMP_MIPFILTER: return D3DTSS_MIPFILTER;
    case D3DSAMP_MIPMAPLODBIAS: return D3DTSS_MIPMAPLODBIAS;
    case D3DSAMP_MAXMIPLEVEL: return D3DTSS_MAXMIPLEVEL;
    case D3DSAMP_MAXANISOTROPY: return D3DTSS_MAXANISOTROPY;
    default: return 0;
    }
}

} // namespace

void render_set_sampler(RenderDevice* device, DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (const DWORD state = stage_state_of(type))
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
}

void render_select_fvf(RenderDevice* device, DWORD fvf) { device->SetVertexShader(fvf); }

void render_bind_stream(RenderDevice* device, UINT stream, RenderVertexBuffer* buffer, UINT stride)
{
    device->SetStreamSource(stream, buffer, stride);
}

void render_bind_indices(RenderDevice* device, RenderIndexBuffer* indices) { device->SetIndices(indices, 0); }

void render_draw_indexed(RenderDevice* device, UINT min_vertex, UINT vertex_count, UINT start_index,
                         UINT triangles)
{
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, min_vertex, vertex_count, start_index, triangles);
}

HRESULT render_lock(RenderVertexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags)
{
    return buffer->Lock(offset, size, reinterpret_cast<BYTE**>(data), flags);
}

HRESULT render_lock(RenderIndexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags)
{
    return buffer->Lock(offset, size, reinterpret_cast<BYTE**>(data), flags);
}

int render_index_bytes(bool) { return 2; }

HRESULT render_create_texture(RenderDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, RenderTexture** texture)
{
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

HRESULT render_create_vertex_buffer(RenderDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    RenderVertexBuffer** buffer)
{
    return device->CreateVertexBuffer(length, usage, fvf, pool, buffer);
}

HRESULT render_create_index_buffer(RenderDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   RenderIndexBuffer** buffer)
{
    return device->CreateIndexBuffer(length, usage, format, pool, buffer);
}

HRESULT render_create_depth_surface(RenderDevice* device, UINT width, UINT height, D3DFORMAT format,
                                    RenderSurface** surface)
{
    return device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, surface);
}

void render_set_surfaces(RenderDevice* device, RenderSurface* colour, RenderSurface* depth)
{
    device->SetRenderTarget(colour, depth);
}

HRESULT render_get_back_buffer(RenderDevice* device, RenderSurface** surface)
{
    return device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, surface);
}

HRESULT render_get_render_target(RenderDevice* device, RenderSurface** surface)
{
    return device->GetRenderTarget(surface);
}

HRESULT render_create_effect(RenderDevice* device, const char* text, UINT length, RenderEffect** effect,
                             ID3DXBuffer** errors)
{
    return D3DXCreateEffect(device, text, length, effect, errors);
}

const char* render_next_valid_technique(RenderEffect* effect, const char* after)
{
    D3DXTECHNIQUE_DESC desc = {nullptr};
    if (FAILED(effect->FindNextValidTechnique(after, &desc)))
        return nullptr;
    return desc.Name;
}

void render_set_effect_dword(RenderEffect* effect, const char* name, DWORD value) { effect->SetDword(name, value); }

RenderD3D* render_create_d3d() { return Direct3DCreate8(D3D8_SDK_VERSION); }

UINT render_mode_count(RenderD3D* d3d) { return d3d->GetAdapterModeCount(0); }

HRESULT render_mode(RenderD3D* d3d, UINT index, D3DDISPLAYMODE* mode) { return d3d->EnumAdapterModes(0, index, mode); }

void render_set_presentation_interval(RenderPresentParameters& parameters, UINT interval)
{
    parameters.FullScreen_PresentationInterval = interval;
}

void render_select_technique(RenderEffect* effect, const char* name)
{
    D3DXTECHNIQUE_DESC desc = {nullptr};
    if (SUCCEEDED(effect->GetTechniqueDesc(name, &desc)) && desc.Name)
        effect->SetTechnique(desc.Name);
}

void render_restore_container_technique(RenderEffect* effect) { render_select_technique(effect, "T0"); }

void render_set_depth_bias(RenderDevice* device, int code)
{
    device->SetRenderState(D3DRS_ZBIAS, static_cast<DWORD>(code));
}

void render_set_line_antialias(RenderDevice* device, bool on)
{
    device->SetRenderState(D3DRS_EDGEANTIALIAS, on ? TRUE : FALSE);
}

INT render_texture_row_pitch(INT locked_pitch) { return locked_pitch & ~INT(1); }

UINT render_container_lock_size(UINT bytes) { return bytes; }

DWORD render_container_vertex_lock_flags(bool) { return 0; }

DWORD render_container_index_usage() { return 0; }
