// The D3DX8 calls a Direct3D 8 renderer uses: effects created from text in
// the D3DX8 dialect and driven by technique and parameter names, over the
// D3DX9 effect of the wrapped device. The matrix helpers and the error
// buffer are the D3DX9 ones.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx9/d3dx9.h"

struct D3DXTECHNIQUE_DESC {
    LPCSTR Name; // the effect's own copy, valid while the effect lives
};

struct ID3DXEffect8 : IUnknown {
    // An unknown name fails and leaves desc untouched.
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    // The first technique the device can run strictly after technique (from
    // the first when null); D3DERR_NOTFOUND, desc untouched, when none can.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;

    // Parameters by name; a name the effect does not declare, or of another
    // type, answers D3DERR_INVALIDCALL and changes nothing.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT SetDword(D3DXHANDLE parameter, DWORD value) = 0;

    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT Pass(UINT pass) = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXEffect8* LPD3DXEFFECT8;

// Creates an effect from text (length bytes). On failure *effect is null
// and, when errors is given, *errors holds "effect(line): message".
HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE8 device, LPCVOID data, UINT length, LPD3DXEFFECT8* effect,
                         LPD3DXBUFFER* errors);
