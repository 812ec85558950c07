/*
 * Texture calls go to the wrapped texture with level, rectangle and flags unchanged, and traced
 * except for the level count.
 */
#include "platform/d3d8/d3d8_resources.h"

DWORD D3D8Texture::GetLevelCount() { return inner()->GetLevelCount(); }

// Direct3D 9 adds a reference to the level's surface, and d3d8_wrap takes it over. A surface whose
// wrapper is still alive comes back as that same wrapper.
HRESULT D3D8Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    d3d8_trace("GetSurfaceLevel", level);
    if (!surface)
        return D3DERR_INVALIDCALL;
    IDirect3DSurface9* level_surface = nullptr;
    const HRESULT result = inner()->GetSurfaceLevel(level, &level_surface);
    *surface = d3d8_wrap<D3D8Surface>(level_surface);
    return result;
}

HRESULT D3D8Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    d3d8_trace("LockRect", level, rect, flags);
    return inner()->LockRect(level, locked, rect, flags);
}

HRESULT D3D8Texture::UnlockRect(UINT level)
{
    d3d8_trace("UnlockRect", level);
    return inner()->UnlockRect(level);
}

HRESULT D3D8Texture::AddDirtyRect(const RECT* dirty)
{
    d3d8_trace("AddDirtyRect", dirty);
    return inner()->AddDirtyRect(dirty);
}
