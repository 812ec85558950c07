// The part of a render target that a Clear reaches.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9_types.h"

struct D3D9ClearArea {
    bool whole = false;          // the whole target: no scissor needed
    std::vector<D3DRECT> rects;  // otherwise these, each cut to the viewport and none empty
};

// The viewport when no rectangle is given, else each given rectangle cut to it.
D3D9ClearArea d3d9_clear_area(const D3DVIEWPORT9& viewport, UINT target_width, UINT target_height, DWORD count,
                              const D3DRECT* rects);
