/*
 * Surface locks are traced, then passed unchanged to the wrapped surface, whose result is
 * returned.
 */
#include "platform/d3d8/d3d8_resources.h"

HRESULT D3D8Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    d3d8_trace("LockRect", rect, flags);
    return inner()->LockRect(locked, rect, flags);
}

HRESULT D3D8Surface::UnlockRect()
{
    d3d8_trace("UnlockRect");
    return inner()->UnlockRect();
}
