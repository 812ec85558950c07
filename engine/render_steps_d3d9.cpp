// The Direct3D 9 form of the renderer's differing device steps.
#include "engine/render_steps.h"

#include <cstring>

void render_set_sampler(RenderDevice* device, DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
{
    device->SetSamplerState(stage, type, value);
}

void render_select_fvf(RenderDevice* device, DWORD fvf) { device->SetFVF(fvf); }

void render_bind_stream(RenderDevice* device, UINT stream, RenderVertexBuffer* buffer, UINT stride)
{
    device->SetStreamSource(stream, buffer, 0, stride);
}

void render_bind_indices(RenderDevice* device, RenderIndexBuffer* indices) { device->SetIndices(indices); }

void render_draw_indexed(RenderDevice* device, UINT min_vertex, UINT vertex_count, UINT start_index,
                         UINT triangles)
{
    // Both counts are in elements, not bytes: start_index 6 with 2 triangles reads indices 6 to
    // 11.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, min_vertex, vertex_count, start_index, triangles);
}

HRESULT render_lock(RenderVertexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags)
{
    return buffer->Lock(offset, size, data, flags);
}

HRESULT render_lock(RenderIndexBuffer* buffer, UINT offset, UINT size, void** data, DWORD flags)
{
    return buffer->Lock(offset, size, data, flags);
}

// Code that creates or fills an index buffer has to use this size throughout: two bytes reach
// vertex 65535 at most, four go beyond it.
int render_index_bytes(bool hardware_vertex_processing) { return hardware_vertex_processing ? 2 : 4; }

HRESULT render_create_texture(RenderDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, RenderTexture** texture)
{
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT render_create_vertex_buffer(RenderDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                    RenderVertexBuffer** buffer)
{
    return device->CreateVertexBuffer(length, usage, fvf, pool, buffer, nullptr);
}

HRESULT render_create_index_buffer(RenderDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   RenderIndexBuffer** buffer)
{
    return device->CreateIndexBuffer(length, usage, format, pool, buffer, nullptr);
}

HRESULT render_create_depth_surface(RenderDevice* device, UINT width, UINT height, D3DFORMAT format,
                                    RenderSurface** surface)
{
    // TRUE lets the driver discard the depth content once another depth surface is bound, so depth
    // has to be cleared before it is relied on again.
    return device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, surface,
                                             nullptr);
}

void render_set_surfaces(RenderDevice* device, RenderSurface* colour, RenderSurface* depth)
{
    // Setting colour target 0 resets the viewport to the whole of the new surface, so a smaller
    // viewport has to be set after this call. The depth surface must be at least as large as the
    // colour one.
    device->SetRenderTarget(0, colour);
    device->SetDepthStencilSurface(depth);
}

HRESULT render_get_back_buffer(RenderDevice* device, RenderSurface** surface)
{
    return device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, surface);
}

HRESULT render_get_render_target(RenderDevice* device, RenderSurface** surface)
{
    return device->GetRenderTarget(0, surface);
}

HRESULT render_create_effect(RenderDevice* device, const char* text, UINT length, RenderEffect** effect,
                             ID3DXBuffer** errors)
{
    // No macros, include handler or shared pool are passed, so the text has to be self-contained:
    // an #include in it fails to compile.
    return D3DXCreateEffect(device, text, length, nullptr, nullptr, 0, nullptr, effect, errors);
}

const char* render_next_valid_technique(RenderEffect* effect, const char* after)
{
    // Starts null so that a call which succeeds without finding a technique still returns null.
    // D3DXHANDLE is itself a character pointer type, so after goes in and next comes out with no
    // conversion.
    D3DXHANDLE next = nullptr;
    if (FAILED(effect->FindNextValidTechnique(after, &next)))
        return nullptr;
    return next;
}

void render_set_effect_dword(RenderEffect* effect, const char* name, DWORD value)
{
    effect->SetInt(name, static_cast<INT>(value));
}

RenderD3D* render_create_d3d() { return Direct3DCreate9(D3D_SDK_VERSION); }

UINT render_mode_count(RenderD3D* d3d) { return d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8); }

HRESULT render_mode(RenderD3D* d3d, UINT index, D3DDISPLAYMODE* mode)
{
    // index counts within the list of this one format, so the format here has to be the one
    // render_mode_count asks for.
    return d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, index, mode);
}

void render_set_presentation_interval(RenderPresentParameters& parameters, UINT interval)
{
    parameters.PresentationInterval = interval;
}

void render_select_technique(RenderEffect* effect, const char* name)
{
    if (D3DXHANDLE technique = effect->GetTechniqueByName(name))
        effect->SetTechnique(technique);
}

void render_restore_container_technique(RenderEffect* effect)
{
    D3DXHANDLE technique = nullptr;
    effect->FindNextValidTechnique(nullptr, &technique);
    effect->SetTechnique(technique);
}

void render_set_depth_bias(RenderDevice* device, int code)
{
    const float zero = 0.0f;
    // The slope bias grows with a face's tilt in depth, and a negative one pulls it towards the
    // viewer: code 2 gives -1.0. A face square to the view gets no shift, since the constant bias
    // is zero.
    const float slope = static_cast<float>(code) * -0.5f;
    DWORD bits = 0;
    // SetRenderState takes a DWORD, so the float's bits are copied. A numeric cast would turn -0.5
    // into 0.
    memcpy(&bits, &zero, sizeof bits);
    device->SetRenderState(D3DRS_DEPTHBIAS, bits);
    memcpy(&bits, &slope, sizeof bits);
    device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, bits);
}

void render_set_line_antialias(RenderDevice* device, bool on)
{
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, on ? TRUE : FALSE);
}

INT render_texture_row_pitch(INT locked_pitch) { return locked_pitch; }

UINT render_container_lock_size(UINT) { return 0; }

DWORD render_container_vertex_lock_flags(bool refill)
{
    // Discarding hands back memory with undefined content, so the refill has to write whatever
    // later draws read. The flag is valid on dynamic buffers alone, hence the choice by refill.
    return refill ? (D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE) : D3DLOCK_NOSYSLOCK;
}

DWORD render_container_index_usage() { return D3DUSAGE_WRITEONLY; }
