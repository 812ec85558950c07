// Device calls of Direct3D 8 over the Direct3D 9 device: frame, render
// targets, states and draws.
#include "platform/d3d8/d3d8_device.h"

#include <cstring>

#include "platform/d3d8/d3d8_resources.h"
#include "platform/d3d9/d3d9_depth_bias.h"

namespace {

DWORD float_bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Direct3D 8's addressing and filtering stage states, which Direct3D 9 keeps
// per sampler; D3DSAMP_FORCE_DWORD for the stage states both versions share.
D3DSAMPLERSTATETYPE sampler_state_of(D3DTEXTURESTAGESTATETYPE type)
{
    switch (static_cast<DWORD>(type)) {
    case D3DTSS_ADDRESSU: return D3DSAMP_ADDRESSU;
    case D3DTSS_ADDRESSV: return D3DSAMP_ADDRESSV;
    case D3DTSS_BORDERCOLOR: return D3DSAMP_BORDERCOLOR;
    case D3DTSS_MAGFILTER: return D3DSAMP_MAGFILTER;
    case D3DTSS_MINFILTER: return D3DSAMP_MINFILTER;
    case D3DTSS_MIPFILTER: return D3DSAMP_MIPFILTER;
    case D3DTSS_MIPMAPLODBIAS: return D3DSAMP_MIPMAPLODBIAS;
    case D3DTSS_MAXMIPLEVEL: return D3DSAMP_MAXMIPLEVEL;
    case D3DTSS_MAXANISOTROPY: return D3DSAMP_MAXANISOTROPY;
    default: return D3DSAMP_FORCE_DWORD;
    }
}

} // namespace

D3D8Device::~D3D8Device()
{
    for (auto& [handle, declaration] : m_vertex_shaders)
        declaration->Release();
}

HRESULT D3D8Device::TestCooperativeLevel()
{
    d3d8_trace("TestCooperativeLevel");
    return inner()->TestCooperativeLevel();
}

HRESULT D3D8Device::Reset(D3DPRESENT_PARAMETERS8* params)
{
    d3d8_trace("Reset", static_cast<const D3DPRESENT_PARAMETERS8*>(params));
    if (!params)
        return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS params9 = d3d8_present_parameters_to9(*params);
    const HRESULT result = inner()->Reset(&params9);
    d3d8_present_parameters_from9(params9, params);
    if (result == D3D_OK) {
        // A reset device starts from default states: no vertex layout.
        m_layout_selected = false;
        m_base_vertex = 0;
    }
    return result;
}

HRESULT D3D8Device::Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty)
{
    d3d8_trace("Present", source, dest, dest_window, dirty);
    return inner()->Present(source, dest, dest_window, dirty);
}

HRESULT D3D8Device::GetBackBuffer(UINT back_buffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    d3d8_trace("GetBackBuffer", back_buffer, type);
    if (!surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* surface9 = nullptr;
    const HRESULT result = inner()->GetBackBuffer(0, back_buffer, type, &surface9);
    *surface = d3d8_wrap<D3D8Surface>(surface9);
    return result;
}

HRESULT D3D8Device::BeginScene()
{
    d3d8_trace("BeginScene");
    return inner()->BeginScene();
}

HRESULT D3D8Device::EndScene()
{
    d3d8_trace("EndScene");
    return inner()->EndScene();
}

HRESULT D3D8Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    d3d8_trace("Clear", count, rects, flags, color, z, stencil);
    return inner()->Clear(count, rects, flags, color, z, stencil);
}

HRESULT D3D8Device::SetRenderTarget(IDirect3DSurface8* colour, IDirect3DSurface8* depth)
{
    d3d8_trace("SetRenderTarget", colour, depth);
    if (colour) {
        const HRESULT result = inner()->SetRenderTarget(0, d3d8_unwrap<D3D8Surface>(colour));
        if (result != D3D_OK)
            return result;
    }
    return inner()->SetDepthStencilSurface(d3d8_unwrap<D3D8Surface>(depth));
}

HRESULT D3D8Device::GetRenderTarget(IDirect3DSurface8** surface)
{
    d3d8_trace("GetRenderTarget");
    if (!surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* surface9 = nullptr;
    const HRESULT result = inner()->GetRenderTarget(0, &surface9);
    *surface = d3d8_wrap<D3D8Surface>(surface9);
    return result;
}

HRESULT D3D8Device::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    d3d8_trace("GetDepthStencilSurface");
    if (!surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* surface9 = nullptr;
    const HRESULT result = inner()->GetDepthStencilSurface(&surface9);
    *surface = d3d8_wrap<D3D8Surface>(surface9);
    return result;
}

HRESULT D3D8Device::SetViewport(const D3DVIEWPORT8* viewport)
{
    d3d8_trace("SetViewport", viewport);
    return inner()->SetViewport(viewport);
}

HRESULT D3D8Device::GetViewport(D3DVIEWPORT8* viewport) { return inner()->GetViewport(viewport); }

HRESULT D3D8Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    d3d8_trace("SetTransform", state, "m");
    return inner()->SetTransform(state, matrix);
}

HRESULT D3D8Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    return inner()->GetTransform(state, matrix);
}

HRESULT D3D8Device::SetMaterial(const D3DMATERIAL8* material)
{
    d3d8_trace("SetMaterial", material);
    return inner()->SetMaterial(material);
}

HRESULT D3D8Device::SetLight(DWORD index, const D3DLIGHT8* light)
{
    d3d8_trace("SetLight", index, light ? static_cast<DWORD>(light->Type) : 0u);
    return inner()->SetLight(index, light);
}

HRESULT D3D8Device::LightEnable(DWORD index, BOOL enable)
{
    d3d8_trace("LightEnable", index, enable);
    return inner()->LightEnable(index, enable);
}

HRESULT D3D8Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    d3d8_trace("SetRenderState", state, value);
    if (state == D3DRS_ZBIAS)
        return inner()->SetRenderState(D3DRS_DEPTHBIAS, float_bits(d3d_depth_bias_from_level(value)));
    if (state == D3DRS_EDGEANTIALIAS)
        return inner()->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, value);
    return inner()->SetRenderState(state, value);
}

HRESULT D3D8Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    d3d8_trace("SetTexture", stage, texture);
    return inner()->SetTexture(stage, d3d8_unwrap<D3D8Texture>(texture));
}

HRESULT D3D8Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    d3d8_trace("GetTexture", stage);
    if (!texture)
        return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9* texture9 = nullptr;
    const HRESULT result = inner()->GetTexture(stage, &texture9);
    // The device holds textures only.
    *texture = d3d8_wrap<D3D8Texture>(static_cast<IDirect3DTexture9*>(texture9));
    return result;
}

HRESULT D3D8Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    d3d8_trace("SetTextureStageState", stage, type, value);
    const D3DSAMPLERSTATETYPE sampler_state = sampler_state_of(type);
    if (sampler_state != D3DSAMP_FORCE_DWORD)
        return inner()->SetSamplerState(stage, sampler_state, value);
    return inner()->SetTextureStageState(stage, type, value);
}

HRESULT D3D8Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    d3d8_trace("SetStreamSource", stream, buffer, stride);
    return inner()->SetStreamSource(stream, d3d8_unwrap<D3D8VertexBuffer>(buffer), 0, stride);
}

HRESULT D3D8Device::SetIndices(IDirect3DIndexBuffer8* indices, UINT base_vertex_index)
{
    d3d8_trace("SetIndices", indices, base_vertex_index);
    m_base_vertex = base_vertex_index;
    return inner()->SetIndices(d3d8_unwrap<D3D8IndexBuffer>(indices));
}

HRESULT D3D8Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    d3d8_trace("DrawPrimitive", type, start_vertex, primitive_count);
    if (!m_layout_selected)
        return D3DERR_INVALIDCALL;
    return inner()->DrawPrimitive(type, start_vertex, primitive_count);
}

HRESULT D3D8Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT start_index,
                                         UINT primitive_count)
{
    d3d8_trace("DrawIndexedPrimitive", type, min_index, num_vertices, start_index, primitive_count);
    if (!m_layout_selected)
        return D3DERR_INVALIDCALL;
    return inner()->DrawIndexedPrimitive(type, static_cast<INT>(m_base_vertex), min_index, num_vertices,
                                         start_index, primitive_count);
}

HRESULT D3D8Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* data, UINT stride)
{
    d3d8_trace("DrawPrimitiveUP", type, primitive_count, data, stride);
    if (!m_layout_selected)
        return D3DERR_INVALIDCALL;
    return inner()->DrawPrimitiveUP(type, primitive_count, data, stride);
}
