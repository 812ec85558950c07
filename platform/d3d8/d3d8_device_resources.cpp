// Creation calls of the Direct3D 8 device: the Direct3D 9 calls without the
// shared-handle argument, each result wrapped.
#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_resources.h"

// Tracing comes before the argument check, so a rejected call still appears in the trace. On
// failure the caller's pointer is set to null, because d3d8_wrap turns a null object into a null
// wrapper.
HRESULT D3D8Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture)
{
    d3d8_trace("CreateTexture", width, height, levels, usage, format, pool);
    if (!texture)
        return D3DERR_INVALIDCALL;
    // Starts as null so that a failed creation which writes nothing still gives d3d8_wrap a
    // defined value.
    IDirect3DTexture9* made = nullptr;
    // The reference that comes back in made passes to the wrapper, so there is no Release here.
    const HRESULT result = inner()->CreateTexture(width, height, levels, usage, format, pool, &made, nullptr);
    *texture = d3d8_wrap<D3D8Texture>(made);
    return result;
}

HRESULT D3D8Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer)
{
    d3d8_trace("CreateVertexBuffer", length, usage, fvf, pool);
    // Checked before the device is called: a buffer made with nowhere to return it would never be
    // released.
    if (!buffer)
        return D3DERR_INVALIDCALL;
    IDirect3DVertexBuffer9* made = nullptr;
    // Unlike a texture, the buffer carries a vertex format code, which goes through as given; 0 is
    // Direct3D's value for a buffer without one.
    const HRESULT result = inner()->CreateVertexBuffer(length, usage, fvf, pool, &made, nullptr);
    *buffer = d3d8_wrap<D3D8VertexBuffer>(made);
    return result;
}

HRESULT D3D8Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer)
{
    d3d8_trace("CreateIndexBuffer", length, usage, format, pool);
    if (!buffer)
        return D3DERR_INVALIDCALL;
    IDirect3DIndexBuffer9* made = nullptr;
    // The result code is returned as it came, so a caller sees Direct3D 9's own error next to a
    // null buffer.
    const HRESULT result = inner()->CreateIndexBuffer(length, usage, format, pool, &made, nullptr);
    *buffer = d3d8_wrap<D3D8IndexBuffer>(made);
    return result;
}

HRESULT D3D8Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multisample, IDirect3DSurface8** surface)
{
    d3d8_trace("CreateDepthStencilSurface", width, height, format, multisample);
    if (!surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* made = nullptr;
    // Direct3D 8 has no arguments for multisample quality and discard. Quality level 0 is the
    // lowest, and FALSE keeps the depth contents when another depth surface is set.
    const HRESULT result =
        inner()->CreateDepthStencilSurface(width, height, format, multisample, 0, FALSE, &made, nullptr);
    *surface = d3d8_wrap<D3D8Surface>(made);
    return result;
}
