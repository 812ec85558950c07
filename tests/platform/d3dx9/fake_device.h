// A device that only records state, for effect runtime tests that need no GL.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

// A reference-counted stand-in for textures and shaders.
struct FakeObject : IDirect3DBaseTexture9, IDirect3DVertexShader9, IDirect3DPixelShader9 {
    ULONG refs = 1;
    std::string body;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // owned by the test
    HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
};

struct FakeDevice : IDirect3DDevice9 {
    ULONG refs = 1;
    D3DCAPS9 caps = {};
    std::map<DWORD, DWORD> render;
    std::map<std::pair<DWORD, DWORD>, DWORD> stage;
    std::map<std::pair<DWORD, DWORD>, DWORD> sampler;
    std::map<DWORD, IDirect3DBaseTexture9*> textures;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    float vconst[96 * 4] = {};
    float pconst[8 * 4] = {};
    std::vector<FakeObject*> shaders; // created, owned here
    std::vector<std::vector<D3DGLSLVertexInput>> shader_inputs;
    bool refuse_shaders = false;

    FakeDevice()
    {
        caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
        caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
        caps.MaxTextureBlendStages = 8;
        caps.MaxSimultaneousTextures = 8;
        caps.TextureOpCaps = 0xFFFFFFFFu;
        caps.StencilCaps = 0xFFFFFFFFu;
    }
    ~FakeDevice() override
    {
        for (FakeObject* s : shaders)
            delete s;
    }

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDeviceCaps(D3DCAPS9* out) override
    {
        *out = caps;
        return D3D_OK;
    }
    HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3D_OK; }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, BOOL, IDirect3DSurface9**,
                                      HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3D_OK; }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetDepthStencilSurface(IDirect3DSurface9*) override { return D3D_OK; }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return D3D_OK; }
    HRESULT SetMaterial(const D3DMATERIAL9*) override { return D3D_OK; }
    HRESULT GetMaterial(D3DMATERIAL9*) override { return D3D_OK; }
    HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return D3D_OK; }
    HRESULT GetLight(DWORD, D3DLIGHT9*) override { return D3D_OK; }
    HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
    HRESULT GetLightEnable(DWORD, BOOL*) override { return D3D_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override
    {
        render[s] = v;
        return D3D_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override
    {
        *v = render[s];
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD i, IDirect3DBaseTexture9* t) override
    {
        if (t)
            t->AddRef();
        if (textures[i])
            textures[i]->Release();
        textures[i] = t;
        return D3D_OK;
    }
    HRESULT GetTexture(DWORD i, IDirect3DBaseTexture9** t) override
    {
        *t = textures[i];
        if (*t)
            (*t)->AddRef();
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD i, D3DTEXTURESTAGESTATETYPE s, DWORD v) override
    {
        stage[{i, s}] = v;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD i, D3DTEXTURESTAGESTATETYPE s, DWORD* v) override
    {
        *v = stage[{i, s}];
        return D3D_OK;
    }
    HRESULT SetSamplerState(DWORD i, D3DSAMPLERSTATETYPE s, DWORD v) override
    {
        sampler[{i, s}] = v;
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD i, D3DSAMPLERSTATETYPE s, DWORD* v) override
    {
        *v = sampler[{i, s}];
        return D3D_OK;
    }
    HRESULT SetFVF(DWORD) override { return D3D_OK; }
    HRESULT GetFVF(DWORD*) override { return D3D_OK; }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3D_OK; }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3D_OK; }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetIndices(IDirect3DIndexBuffer9*) override { return D3D_OK; }
    HRESULT GetIndices(IDirect3DIndexBuffer9**) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
    HRESULT CreateVertexShaderGLSL(const char* body, const D3DGLSLVertexInput* inputs, UINT count,
                                   IDirect3DVertexShader9** out) override
    {
        if (refuse_shaders)
            return D3DERR_INVALIDCALL;
        FakeObject* s = new FakeObject;
        s->body = body;
        shaders.push_back(s);
        shader_inputs.emplace_back(inputs, inputs + count);
        *out = s;
        return D3D_OK;
    }
    HRESULT CreatePixelShaderGLSL(const char* body, IDirect3DPixelShader9** out) override
    {
        if (refuse_shaders)
            return D3DERR_INVALIDCALL;
        FakeObject* s = new FakeObject;
        s->body = body;
        shaders.push_back(s);
        shader_inputs.emplace_back();
        *out = s;
        return D3D_OK;
    }
    HRESULT SetVertexShader(IDirect3DVertexShader9* s) override
    {
        if (s)
            s->AddRef();
        if (vs)
            vs->Release();
        vs = s;
        return D3D_OK;
    }
    HRESULT GetVertexShader(IDirect3DVertexShader9** s) override
    {
        *s = vs;
        if (vs)
            vs->AddRef();
        return D3D_OK;
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* s) override
    {
        if (s)
            s->AddRef();
        if (ps)
            ps->Release();
        ps = s;
        return D3D_OK;
    }
    HRESULT GetPixelShader(IDirect3DPixelShader9** s) override
    {
        *s = ps;
        if (ps)
            ps->AddRef();
        return D3D_OK;
    }
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override
    {
        if (start + count > 96)
            return D3DERR_INVALIDCALL;
        std::copy(data, data + count * 4, vconst + start * 4);
        return D3D_OK;
    }
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override
    {
        if (start + count > 96)
            return D3DERR_INVALIDCALL;
        std::copy(vconst + start * 4, vconst + (start + count) * 4, data);
        return D3D_OK;
    }
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override
    {
        if (start + count > 8)
            return D3DERR_INVALIDCALL;
        std::copy(data, data + count * 4, pconst + start * 4);
        return D3D_OK;
    }
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override
    {
        if (start + count > 8)
            return D3DERR_INVALIDCALL;
        std::copy(pconst + start * 4, pconst + (start + count) * 4, data);
        return D3D_OK;
    }
};
