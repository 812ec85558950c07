// The facade's resource objects: each forwards to the Direct3D 9 object it
// wraps.
#pragma once

#include "platform/d3d8/d3d8_wrapped.h"

// Made through d3d8_wrap for depth surfaces and texture levels alike. The base class owns the
// Direct3D 9 reference and the caller's count.
class D3D8Surface : public D3D8Wrapped<IDirect3DSurface8, IDirect3DSurface9> {
public:
    explicit D3D8Surface(IDirect3DSurface9* inner) : Base(inner, "surface") {}
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;
};

class D3D8Texture : public D3D8Wrapped<IDirect3DTexture8, IDirect3DTexture9> {
public:
    explicit D3D8Texture(IDirect3DTexture9* inner) : Base(inner, "texture") {}
    // Answered here without asking Direct3D 9, and not traced.
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    // Hands out a surface wrapper with its own count, which the caller releases separately from
    // the texture.
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* dirty) override;
};

// A vertex or index buffer.
template <class Interface8, class Interface9, D3DRESOURCETYPE Type>
class D3D8Buffer : public D3D8Wrapped<Interface8, Interface9> {
public:
    // Type is a template constant, so it settles both the name shown in AddRef and Release traces
    // and the answer of GetType. The base is written out in full because a template does not look
    // up the name Base in a base class that depends on its parameters.
    explicit D3D8Buffer(Interface9* inner)
        : D3D8Wrapped<Interface8, Interface9>(inner, Type == D3DRTYPE_VERTEXBUFFER ? "vertexbuffer" : "indexbuffer")
    {
    }
    D3DRESOURCETYPE GetType() override { return Type; }
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
};

using D3D8VertexBuffer = D3D8Buffer<IDirect3DVertexBuffer8, IDirect3DVertexBuffer9, D3DRTYPE_VERTEXBUFFER>;
using D3D8IndexBuffer = D3D8Buffer<IDirect3DIndexBuffer8, IDirect3DIndexBuffer9, D3DRTYPE_INDEXBUFFER>;
