#include "platform/d3d9/d3d9_screen_cull.h"

#include <cstring>

namespace {

// Beyond this distance from an edge, in pixels, no sample point can be
// covered whatever the rasteriser's rounding.
constexpr float EDGE_MARGIN = 1.0f;

const D3DVERTEXELEMENT9* screen_position(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Usage == D3DDECLUSAGE_POSITIONT && e.UsageIndex == 0 && e.Stream == 0 && e.Type == D3DDECLTYPE_FLOAT4)
            return &e;
    return nullptr;
}

}  // namespace

bool d3d9_screen_vertices_outside(const std::vector<D3DVERTEXELEMENT9>& elements, const void* data, UINT count,
                                  UINT stride, const D3DVIEWPORT9& viewport)
{
    const D3DVERTEXELEMENT9* position = screen_position(elements);
    if (!position || !data || count == 0 || stride < position->Offset + 2 * sizeof(float))
        return false;
    // Pixel centres sit on integers: the viewport covers [X - 0.5, X + Width - 0.5).
    const float left = float(viewport.X) - 0.5f - EDGE_MARGIN;
    const float top = float(viewport.Y) - 0.5f - EDGE_MARGIN;
    const float right = float(viewport.X) + float(viewport.Width) - 0.5f + EDGE_MARGIN;
    const float bottom = float(viewport.Y) + float(viewport.Height) - 0.5f + EDGE_MARGIN;
    bool all_left = true, all_above = true, all_right = true, all_below = true;
    const unsigned char* vertex = static_cast<const unsigned char*>(data) + position->Offset;
    for (UINT i = 0; i < count; ++i, vertex += stride) {
        float xy[2];
        memcpy(xy, vertex, sizeof xy);
        // NaN compares false everywhere and so keeps the draw.
        all_left = all_left && xy[0] < left;
        all_right = all_right && xy[0] > right;
        all_above = all_above && xy[1] < top;
        all_below = all_below && xy[1] > bottom;
        if (!(all_left || all_right || all_above || all_below))
            return false;
    }
    return true;
}
