// The D3DX8 effect over the D3DX9 effect of the wrapped device: techniques
// described by name, textures unwrapped, DWORD parameters written as such.
#include "platform/d3dx8/d3dx8.h"

#include "platform/d3d8/d3d8_device.h"
#include "platform/d3d8/d3d8_resources.h"

namespace {

class D3DX8Effect : public D3D8Wrapped<ID3DXEffect8, ID3DXEffect> {
public:
    explicit D3DX8Effect(ID3DXEffect* inner) : Base(inner, "effect") {}

    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override
    {
        const D3DXHANDLE found = inner()->GetTechniqueByName(technique);
        if (!found || !desc)
            return D3DERR_INVALIDCALL;
        desc->Name = found;
        return D3D_OK;
    }

    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        D3DXHANDLE start = nullptr;
        if (technique) {
            start = inner()->GetTechniqueByName(technique);
            if (!start)
                return D3DERR_INVALIDCALL;
        }
        D3DXHANDLE next = nullptr;
        const HRESULT result = inner()->FindNextValidTechnique(start, &next);
        if (result != D3D_OK)
            return result;
        if (!next)
            return D3DERR_NOTFOUND;
        desc->Name = next;
        return D3D_OK;
    }

    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        return inner()->SetTechnique(inner()->GetTechniqueByName(technique));
    }

    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        return inner()->SetMatrix(parameter, matrix);
    }

    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override
    {
        return inner()->SetVector(parameter, vector);
    }

    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture8* texture) override
    {
        return inner()->SetTexture(parameter, d3d8_unwrap<D3D8Texture>(texture));
    }

    HRESULT SetDword(D3DXHANDLE parameter, DWORD value) override
    {
        return inner()->SetInt(parameter, static_cast<INT>(value));
    }

    HRESULT Begin(UINT* passes, DWORD flags) override { return inner()->Begin(passes, flags); }
    HRESULT Pass(UINT pass) override { return inner()->Pass(pass); }
    HRESULT End() override { return inner()->End(); }
    HRESULT OnLostDevice() override { return inner()->OnLostDevice(); }
    HRESULT OnResetDevice() override { return inner()->OnResetDevice(); }
};

} // namespace

HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE8 device, LPCVOID data, UINT length, LPD3DXEFFECT8* effect,
                         LPD3DXBUFFER* errors)
{
    if (!device || !effect)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    ID3DXEffect* made = nullptr;
    const HRESULT result = D3DXCreateEffect(d3d8_unwrap<D3D8Device>(device), data, length, nullptr, nullptr, 0,
                                            nullptr, &made, errors);
    if (result == D3D_OK)
        *effect = d3d8_wrap<D3DX8Effect>(made);
    return result;
}
