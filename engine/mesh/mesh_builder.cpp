#include <cstring>
#include <new>

#include "engine/mesh/object3d.h"

MeshBuilder::MeshBuilder(int32_t vertex_room, int32_t face_room)
{
    if (vertex_room < 0) vertex_room = 0;
    if (face_room < 0) face_room = 0;
    vertices = new (std::nothrow) ObjectVertex[size_t(vertex_room)];
    faces = new (std::nothrow) ObjectFace[size_t(face_room)];
    vertex_capacity = vertices ? vertex_room : 0;
    face_capacity = faces ? face_room : 0;
}

MeshBuilder::~MeshBuilder()
{
    free();
}

bool MeshBuilder::append(const Object3D& object)
{
    if (object.vertex_count > vertex_capacity - vertex_count || object.face_count > face_capacity - face_count)
        return false;
    const int32_t base = vertex_count;
    for (int32_t i = 0; i < object.vertex_count; i++) {
        const ObjectVertex& s = object.vertices[i];
        ObjectVertex& d = vertices[base + i];
        d.position = s.transformed_position;
        d.normal = s.transformed_normal;
        d.uv0 = s.uv0;
        d.uv1 = s.uv1;
        d.colour = s.colour;
        memcpy(d.blend_indices, s.blend_indices, sizeof d.blend_indices);
        memcpy(d.blend_weights, s.blend_weights, sizeof d.blend_weights);
    }
    for (int32_t i = 0; i < object.face_count; i++) {
        const ObjectFace& s = object.faces[i];
        ObjectFace& d = faces[face_count + i];
        for (int k = 0; k < 3; k++) {
            d.vertex[k] = s.vertex[k] + base;
            d.uv[k] = s.uv[k];
        }
        d.normal = s.transformed_normal;
        d.material = s.material;
        d.texture = s.texture;
        d.texture2 = s.texture2;
        d.group = s.group;
        d.colour = s.colour;
    }
    vertex_count += object.vertex_count;
    face_count += object.face_count;
    return true;
}

Object3D* MeshBuilder::to_object() const
{
    Object3D* o = new Object3D;
    if (!o->allocate(vertex_count, face_count)) return o;
    for (int32_t i = 0; i < vertex_count; i++) {
        const ObjectVertex& s = vertices[i];
        ObjectVertex& d = o->vertices[i];
        d.position = s.position;
        d.normal = s.normal;
        d.uv0 = s.uv0;
        d.uv1 = s.uv1;
        d.colour = s.colour;
        memcpy(d.blend_indices, s.blend_indices, sizeof d.blend_indices);
        memcpy(d.blend_weights, s.blend_weights, sizeof d.blend_weights);
    }
    for (int32_t i = 0; i < face_count; i++) {
        const ObjectFace& s = faces[i];
        ObjectFace& d = o->faces[i];
        for (int k = 0; k < 3; k++) {
            d.vertex[k] = s.vertex[k];
            d.uv[k] = s.uv[k];
        }
        d.normal = s.normal;
        d.material = s.material;
        d.texture = s.texture;
        d.texture2 = s.texture2;
        d.group = s.group;
        d.colour = s.colour;
    }
    o->link_faces();
    return o;
}

void MeshBuilder::free()
{
    delete[] vertices;
    delete[] faces;
    vertices = nullptr;
    faces = nullptr;
    vertex_count = face_count = vertex_capacity = face_capacity = 0;
}
