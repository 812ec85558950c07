// The facade's device: Direct3D 8 calls turned into Direct3D 9 calls on the
// wrapped device. It remembers what Direct3D 9 does not keep in the same
// form: the vertex shader handles with their declarations, whether a vertex
// layout is selected, and the base vertex given with the indices. It holds
// no other Direct3D 9 reference, so that Reset is never refused on its
// account.
#pragma once

#include <map>

#include "platform/d3d8/d3d8_wrapped.h"

class D3D8Device : public D3D8Wrapped<IDirect3DDevice8, IDirect3DDevice9> {
public:
    explicit D3D8Device(IDirect3DDevice9* inner) : Base(inner, "device") {}
    ~D3D8Device() override;

    // d3d8_device.cpp: frame, targets, states, draws.
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS8* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA* dirty) override;
    HRESULT GetBackBuffer(UINT back_buffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* colour, IDirect3DSurface8* depth) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indices, UINT base_vertex_index) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT start_index,
                                 UINT primitive_count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* data, UINT stride) override;

    // d3d8_device_resources.cpp: creation calls.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                      IDirect3DSurface8** surface) override;

    // d3d8_vertex_shader.cpp: declarations and handles.
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                               DWORD usage) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShader(DWORD handle_or_fvf) override;

private:
    std::map<DWORD, IDirect3DVertexDeclaration9*> m_vertex_shaders;
    DWORD m_next_handle = 1;
    bool m_layout_selected = false;
    UINT m_base_vertex = 0;
};

// The Direct3D 9 present parameters of Direct3D 8 ones, and back.
D3DPRESENT_PARAMETERS d3d8_present_parameters_to9(const D3DPRESENT_PARAMETERS8& params);
void d3d8_present_parameters_from9(const D3DPRESENT_PARAMETERS& from, D3DPRESENT_PARAMETERS8* to);
