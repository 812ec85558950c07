// Vector shorthands of the polygon code: the plane of an edge and distances.
#pragma once

#include "engine/core/math3d.h"

inline float dot3(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float distance3(const Vec3& a, const Vec3& b) { return a.sub(b).length(); }

inline Vec3 unit(Vec3 v)
{
    v.normalize();
    return v;
}

// The unit normal of the plane that holds the edge from p to q and the
// contour normal: normalize(normal x (q - p)).
inline Vec3 edge_plane_normal(const Vec3& normal, const Vec3& p, const Vec3& q) { return unit(normal.cross(q.sub(p))); }
