// Small meshes for the mesh tests.
#pragma once

#include <cstring>
#include <vector>

#include "engine/mesh/object3d.h"

struct FaceSpec {
    int a, b, c, material;
};

// An object with the given positions and faces, faces linked.
inline void fill_object(Object3D& o, const std::vector<Vec3>& positions, const std::vector<FaceSpec>& faces)
{
    o.allocate(int32_t(positions.size()), int32_t(faces.size()));
    for (size_t i = 0; i < positions.size(); i++) o.vertices[i].position = positions[i];
    for (size_t f = 0; f < faces.size(); f++) {
        o.faces[f].vertex[0] = faces[f].a;
        o.faces[f].vertex[1] = faces[f].b;
        o.faces[f].vertex[2] = faces[f].c;
        o.faces[f].material = faces[f].material;
    }
    o.link_faces();
}

inline Vec3 v3(float x, float y, float z)
{
    Vec3 v;
    v.set(x, y, z);
    return v;
}
