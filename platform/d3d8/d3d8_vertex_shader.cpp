// Declaration-only vertex shaders: Direct3D 8 declaration tokens become a
// Direct3D 9 vertex declaration under an odd handle, and SetVertexShader
// selects either such a declaration or a fixed-function vertex format.
#include <vector>

#include "platform/d3d8/d3d8_device.h"

namespace {

// A register of the fixed-function pipeline as a Direct3D 9 element usage.
struct RegisterUsage {
    DWORD reg;
    BYTE usage;
    BYTE usage_index;
};

constexpr RegisterUsage REGISTER_USAGES[] = {
    {D3DVSDE_POSITION, D3DDECLUSAGE_POSITION, 0},   {D3DVSDE_BLENDWEIGHT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {D3DVSDE_BLENDINDICES, D3DDECLUSAGE_BLENDINDICES, 0}, {D3DVSDE_NORMAL, D3DDECLUSAGE_NORMAL, 0},
    {D3DVSDE_PSIZE, D3DDECLUSAGE_PSIZE, 0},         {D3DVSDE_DIFFUSE, D3DDECLUSAGE_COLOR, 0},
    {D3DVSDE_SPECULAR, D3DDECLUSAGE_COLOR, 1},      {D3DVSDE_TEXCOORD0, D3DDECLUSAGE_TEXCOORD, 0},
    {D3DVSDE_TEXCOORD1, D3DDECLUSAGE_TEXCOORD, 1},  {D3DVSDE_TEXCOORD2, D3DDECLUSAGE_TEXCOORD, 2},
    {D3DVSDE_TEXCOORD3, D3DDECLUSAGE_TEXCOORD, 3},  {D3DVSDE_POSITION2, D3DDECLUSAGE_POSITION, 1},
    {D3DVSDE_NORMAL2, D3DDECLUSAGE_NORMAL, 1},
};

// Declaration type and its size in bytes, by Direct3D 8 data type.
struct DataType {
    BYTE type;
    WORD size;
};

constexpr DataType DATA_TYPES[] = {
    {D3DDECLTYPE_FLOAT1, 4},   {D3DDECLTYPE_FLOAT2, 8}, {D3DDECLTYPE_FLOAT3, 12}, {D3DDECLTYPE_FLOAT4, 16},
    {D3DDECLTYPE_D3DCOLOR, 4}, {D3DDECLTYPE_UBYTE4, 4}, {D3DDECLTYPE_SHORT2, 4},  {D3DDECLTYPE_SHORT4, 8},
};

// The tokens up to D3DVSD_END as elements; false for a token this facade
// does not read (constants, tessellation, skipped bytes) or an unknown
// register or type.
bool declaration_elements(const DWORD* tokens, std::vector<D3DVERTEXELEMENT9>* elements)
{
    WORD stream = 0;
    WORD offset = 0;
    // A declaration longer than Direct3D's longest is not one.
    for (int i = 0; i < MAXD3DDECLLENGTH; ++i) {
        const DWORD token = tokens[i];
        if (token == D3DVSD_END()) {
            elements->push_back(D3DDECL_END());
            return true;
        }
        if (D3DVSD_TOKENTYPE(token) == D3DVSD_TOKEN_STREAM) {
            stream = static_cast<WORD>(D3DVSD_STREAMNUMBER(token));
            offset = 0;
            continue;
        }
        if (D3DVSD_TOKENTYPE(token) != D3DVSD_TOKEN_STREAMDATA || (token & 0x10000000u))
            return false;
        const DWORD data_type = D3DVSD_DATATYPE(token);
        const DWORD reg = D3DVSD_REGISTER(token);
        if (data_type >= sizeof DATA_TYPES / sizeof DATA_TYPES[0])
            return false;
        const RegisterUsage* usage = nullptr;
        for (const RegisterUsage& candidate : REGISTER_USAGES)
            if (candidate.reg == reg)
                usage = &candidate;
        if (!usage)
            return false;
        elements->push_back({stream, offset, DATA_TYPES[data_type].type, D3DDECLMETHOD_DEFAULT, usage->usage,
                             usage->usage_index});
        offset = static_cast<WORD>(offset + DATA_TYPES[data_type].size);
    }
    return false;
}

} // namespace

HRESULT D3D8Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage)
{
    d3d8_trace("CreateVertexShader", declaration, function, handle, usage);
    if (!declaration || !handle || function)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!declaration_elements(declaration, &elements))
        return D3DERR_INVALIDCALL;
    IDirect3DVertexDeclaration9* made = nullptr;
    const HRESULT result = inner()->CreateVertexDeclaration(elements.data(), &made);
    if (result != D3D_OK)
        return result;
    // Odd handles: FVF codes never set bit 0.
    *handle = m_next_handle;
    m_next_handle += 2;
    m_vertex_shaders[*handle] = made;
    return D3D_OK;
}

HRESULT D3D8Device::DeleteVertexShader(DWORD handle)
{
    d3d8_trace("DeleteVertexShader", handle);
    auto found = m_vertex_shaders.find(handle);
    if (found == m_vertex_shaders.end())
        return D3DERR_INVALIDCALL;
    IDirect3DVertexDeclaration9* current = nullptr;
    inner()->GetVertexDeclaration(&current);
    if (current) {
        if (current == found->second) {
            inner()->SetVertexDeclaration(nullptr);
            m_layout_selected = false;
        }
        current->Release();
    }
    found->second->Release();
    m_vertex_shaders.erase(found);
    return D3D_OK;
}

HRESULT D3D8Device::SetVertexShader(DWORD handle_or_fvf)
{
    d3d8_trace("SetVertexShader", handle_or_fvf);
    HRESULT result = D3DERR_INVALIDCALL;
    if (handle_or_fvf & 1) {
        auto found = m_vertex_shaders.find(handle_or_fvf);
        if (found != m_vertex_shaders.end())
            result = inner()->SetVertexDeclaration(found->second);
    } else if (handle_or_fvf != 0) {
        result = inner()->SetFVF(handle_or_fvf);
    }
    m_layout_selected = result == D3D_OK;
    if (result == D3D_OK)
        inner()->SetVertexShader(nullptr);
    return result;
}
