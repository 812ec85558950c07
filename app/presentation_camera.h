// The view of the front end's 3D scenes.
#pragma once

#include "engine/core/math3d.h"
#include "engine/renderer.h"

// Sends a look-at matrix as the renderer's view.
inline void presentation_set_view(Renderer& renderer, const Mat4& view)
{
    const float* m = view.m;
    renderer.set_view(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                      m[15]);
}
