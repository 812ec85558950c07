// Sweeps the emblem's strokes into one tube mesh: a ring of vertices per point,
// rounded caps on open strokes, closed strokes joined into loops. Faces carry
// material 0, 1 or 2, the three textured parts of the logo intro.
#pragma once

#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

// A ring frame at a stroke's end: its tangent runs from start to end.
void logo_frame_end(Mat4& frame, const Vec3& start, const Vec3& end, const Vec3& position);
// A ring frame at an inner point: its tangent halves the two segments' directions.
void logo_frame_inner(Mat4& frame, const Vec3& prev, const Vec3& cur, const Vec3& next);

// A new mesh of every stroke of g_logo_strokes (the caller owns it: destroy,
// then delete). The strokes' point lists are empty afterwards.
Object3D* logo_tube_mesh_build(int sides, float radius);
