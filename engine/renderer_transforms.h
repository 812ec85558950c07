// Projection helpers of the renderer that need no device.
#pragma once

#include "engine/core/math3d.h"

// The off-centre projection used by 2D views: a view-space point at depth
// scale whose x runs from left to right and y from top to bottom fills the
// viewport (y grows downwards); nearer points appear larger by scale / z.
void matrix_projection_off_center(Mat4& result, float left, float right, float bottom, float top, float near_plane,
                                  float far_plane, float scale);
