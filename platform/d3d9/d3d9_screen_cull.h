// Screen-space vertices that cannot reach the viewport: a user-pointer draw
// whose pretransformed positions all lie beyond one viewport edge produces no
// pixel, so it need not be drawn at all.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9_types.h"

// True when every one of `count` vertices (each `stride` bytes from `data`)
// has a pretransformed position beyond the same edge of `viewport`. False
// when the layout has no float4 screen position on stream 0.
bool d3d9_screen_vertices_outside(const std::vector<D3DVERTEXELEMENT9>& elements, const void* data, UINT count,
                                  UINT stride, const D3DVIEWPORT9& viewport);
