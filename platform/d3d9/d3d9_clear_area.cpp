/*
 * Works out which pixels a Clear touches: the whole target, or a list of rectangles cut to the
 * viewport.
 */
#include "platform/d3d9/d3d9_clear_area.h"

#include <algorithm>

D3D9ClearArea d3d9_clear_area(const D3DVIEWPORT9& viewport, UINT target_width, UINT target_height, DWORD count,
                              const D3DRECT* rects)
{
    D3D9ClearArea area;
    const LONG vx0 = (LONG)viewport.X, vy0 = (LONG)viewport.Y;
    const LONG vx1 = vx0 + (LONG)viewport.Width, vy1 = vy0 + (LONG)viewport.Height;
    area.whole = count == 0 && vx0 == 0 && vy0 == 0 && (UINT)vx1 == target_width && (UINT)vy1 == target_height;
    if (area.whole)
        return area;
    const DWORD passes = count > 0 ? count : 1;
    for (DWORD i = 0; i < passes; ++i) {
        D3DRECT r = {vx0, vy0, vx1, vy1};
        if (count > 0) {
            r.x1 = std::max(r.x1, rects[i].x1);
            r.y1 = std::max(r.y1, rects[i].y1);
            r.x2 = std::min(r.x2, rects[i].x2);
            r.y2 = std::min(r.y2, rects[i].y2);
        }
        // A rectangle that misses the viewport comes out inverted and is dropped: with a viewport
        // of 0 to 100 across, one from 120 to 150 gives x1 = 120 and x2 = 100.
        if (r.x2 > r.x1 && r.y2 > r.y1)
            area.rects.push_back(r);
    }
    return area;
}
