// The D3DX9 calls the renderer uses: effects created from text and driven
// through ID3DXEffect (techniques by name, parameters by name, Begin, Pass,
// End), the error buffer, and the matrix helpers.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9_math.h"

// A technique or parameter: its name, or a handle the effect returned.
typedef const char* D3DXHANDLE;
typedef const void* LPCVOID;

struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
struct ID3DXInclude;
struct ID3DXEffectPool;
typedef ID3DXInclude* LPD3DXINCLUDE;
typedef ID3DXEffectPool* LPD3DXEFFECTPOOL;

// Begin flags.
#define D3DXFX_DONOTSAVESTATE (1 << 0)

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59u)

// A block of bytes; the effect error buffer holds a zero-terminated text.
struct ID3DXBuffer : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

struct ID3DXEffect : IUnknown {
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    // D3D_OK when every pass's states, shaders and stages fit the device caps.
    virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;
    // The first valid technique after technique (from the first when null);
    // *next is null when there is none.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;

    // Parameters by name; a name the effect does not declare, or of another
    // type, answers D3DERR_INVALIDCALL and changes nothing.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;

    // Begin saves the device state the technique writes (unless
    // D3DXFX_DONOTSAVESTATE) and End restores it; Pass applies pass i from
    // the current parameter values.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT Pass(UINT pass) = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXEffect* LPD3DXEFFECT;

// Creates an effect from text (length bytes, no terminator needed). defines,
// include and pool must be null and flags 0. On failure *effect is null and,
// when errors is given, *errors holds "effect(line): message".
HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT length, const D3DXMACRO* defines,
                         LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool, LPD3DXEFFECT* effect,
                         LPD3DXBUFFER* errors);

// A buffer holding a copy of text and its terminator.
ID3DXBuffer* d3dx_create_text_buffer(const char* text);
