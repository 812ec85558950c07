// Two-stream tweening through vertex declarations: fixed function also reads
// the second texture coordinates, effects do not.
#include "engine/tween_layout.h"
#include "engine/renderer.h"

// Looks up the declaration for the use in the renderer's cache and builds it only when the slot is
// empty, so later draws pay for one pointer test.
static IDirect3DVertexDeclaration9* tween_declaration(Renderer& r, TweenUse use)
{
    const int which = use == TweenUse::fixed_function ? 0 : 1;
    // The reference aliases the renderer's own slot, so the creation call below fills the cache
    // directly. A plain pointer copy would build and lose a new declaration on every call.
    IDirect3DVertexDeclaration9*& declaration = r.tween_declarations[which];
    if (declaration)
        return declaration;
    // Offsets are bytes within a packed vertex: three position floats end at 12, three normal
    // floats at 24. The last number is the usage index, which sets stream 1's position apart from
    // stream 0's.
    const D3DVERTEXELEMENT9 fixed_function[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
        {1, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
        D3DDECL_END(),
    };
    const D3DVERTEXELEMENT9 effect[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
        {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
        D3DDECL_END(),
    };
    r.device->CreateVertexDeclaration(which == 0 ? fixed_function : effect, &declaration);
    return declaration;
}

void select_tween_layout(Renderer& r, TweenUse use) { r.device->SetVertexDeclaration(tween_declaration(r, use)); }

void end_tween_layout(Renderer& r) { r.device->SetVertexDeclaration(nullptr); }

void release_tween_layout(Renderer& r)
{
    // Iterates by reference so that the renderer's slots themselves are cleared; tween_declaration
    // builds again only where it finds null.
    for (IDirect3DVertexDeclaration9*& declaration : r.tween_declarations)
        release_and_clear(declaration);
}

// Vertex declarations are not device memory: they outlive a reset.
void release_tween_layout_at_reset(Renderer&) {}
