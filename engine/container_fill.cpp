// Attribute writers and filling a container from an object.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"

#include <cstring>

uint8_t* VertexBufferContainer::attribute(int vertex, int offset, uint8_t** copy)
{
    *copy = nullptr;
    if (!locked_vertices || offset < 0 || vertex < 0 || vertex >= vertex_capacity)
        return nullptr;
    const size_t at = static_cast<size_t>(vertex) * stride + offset;
    if (vertex_copy)
        *copy = vertex_copy + at;
    return locked_vertices + at;
}

void VertexBufferContainer::write_floats(int vertex, int offset, const float* values, int count)
{
    uint8_t* copy = nullptr;
    uint8_t* target = attribute(vertex, offset, &copy);
    if (!target)
        return;
    memcpy(target, values, sizeof(float) * count);
    if (copy)
        memcpy(copy, values, sizeof(float) * count);
}

void VertexBufferContainer::set_position(int vertex, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    write_floats(vertex, 0, v, 3);
}

void VertexBufferContainer::set_normal(int vertex, float x, float y, float z)
{
    VertexLayout layout;
    if (!vertex_layout_for_format(format, &layout))
        return;
    const float v[3] = {x, y, z};
    write_floats(vertex, layout.normal, v, 3);
}

void VertexBufferContainer::set_color3(int vertex, float r, float g, float b)
{
    set_color4(vertex, r, g, b, 1.0f);
}

void VertexBufferContainer::set_color4(int vertex, float r, float g, float b, float a)
{
    VertexLayout layout;
    if (!vertex_layout_for_format(format, &layout))
        return;
    uint8_t* copy = nullptr;
    uint8_t* target = attribute(vertex, layout.colour, &copy);
    if (!target)
        return;
    const DWORD colour = colour_argb(r, g, b, a);
    memcpy(target, &colour, 4);
    if (copy)
        memcpy(copy, &colour, 4);
}

static void write_uv(VertexBufferContainer& c, int k, int vertex, float u, float v);

void VertexBufferContainer::set_uv0(int vertex, float u, float v)
{
    write_uv(*this, 0, vertex, u, v);
}

void VertexBufferContainer::set_uv1(int vertex, float u, float v)
{
    write_uv(*this, 1, vertex, u, v);
}

void VertexBufferContainer::set_uv2(int vertex, float u, float v)
{
    write_uv(*this, 2, vertex, u, v);
}

void VertexBufferContainer::set_uv3(int vertex, float u, float v)
{
    write_uv(*this, 3, vertex, u, v);
}

static void write_uv(VertexBufferContainer& c, int k, int vertex, float u, float v)
{
    VertexLayout layout;
    if (!vertex_layout_for_format(c.format, &layout) || layout.uv[k] < 0 || !c.locked_vertices || vertex < 0 ||
        vertex >= c.vertex_capacity)
        return;
    const float pair[2] = {u, v};
    const size_t at = static_cast<size_t>(vertex) * c.stride + layout.uv[k];
    memcpy(c.locked_vertices + at, pair, sizeof pair);
    if (c.vertex_copy)
        memcpy(c.vertex_copy + at, pair, sizeof pair);
}

void VertexBufferContainer::set_blend_weight(int vertex, int k, float weight)
{
    VertexLayout layout;
    if (k < 0 || k > 3 || !vertex_layout_for_format(format, &layout) || layout.blend_weights < 0)
        return;
    write_floats(vertex, layout.blend_weights + 4 * k, &weight, 1);
}

void VertexBufferContainer::set_blend_index(int vertex, int k, uint8_t index)
{
    VertexLayout layout;
    if (k < 0 || k > 3 || !vertex_layout_for_format(format, &layout) || layout.blend_indices < 0)
        return;
    uint8_t* copy = nullptr;
    uint8_t* target = attribute(vertex, layout.blend_indices + k, &copy);
    if (!target)
        return;
    *target = index;
    if (copy)
        *copy = index;
}

void VertexBufferContainer::set_triangle(int triangle, int a, int b, int c)
{
    if (!locked_indices || triangle < 0 || 3 * triangle + 2 >= index_capacity)
        return;
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const int at = 3 * triangle + k;
        if (index_bytes == 2) {
            static_cast<uint16_t*>(locked_indices)[at] = static_cast<uint16_t>(corners[k]);
            if (index_copy)
                index_copy[at] = static_cast<uint16_t>(corners[k]);
        } else {
            static_cast<uint32_t*>(locked_indices)[at] = static_cast<uint32_t>(corners[k]);
        }
    }
}

void VertexBufferContainer::fill_from_object(Object3D& object, int32_t fill_flags)
{
    has_runs = 0;
    flags = fill_flags;
    const bool tween = (flags & CONTAINER_EXTRA_STREAMS) && (flags & CONTAINER_NORMALS);
    create_with_streams(object.vertex_count, 3 * object.face_count, tween ? 1 : 0);
    lock_vertices();
    lock_indices();
    const bool transformed = flags & CONTAINER_TRANSFORMED_POSITIONS;
    for (int i = 0; i < object.vertex_count; ++i) {
        const ObjectVertex& v = object.vertices[i];
        const Vec3& p = transformed ? v.transformed_position : v.position;
        set_position(i, p.x, p.y, p.z);
        if (flags & CONTAINER_VERTEX_UV) {
            set_uv0(i, v.uv0.u, v.uv0.v);
            if (flags & CONTAINER_UV2)
                set_uv1(i, v.uv1.u, v.uv1.v);
        }
        if (flags & CONTAINER_NORMALS) {
            const Vec3& n = transformed ? v.transformed_normal : v.normal;
            set_normal(i, n.x, n.y, n.z);
        }
        if (flags & CONTAINER_COLOUR_WITHOUT_ALPHA)
            set_color3(i, v.colour.x, v.colour.y, v.colour.z);
        if (flags & CONTAINER_COLOUR_WITH_ALPHA)
            set_color4(i, v.colour.x, v.colour.y, v.colour.z, v.colour.w);
        if (flags & CONTAINER_SKINNED)
            for (int k = 0; k < 4; ++k) {
                set_blend_weight(i, k, v.blend_weights[k]);
                set_blend_index(i, k, v.blend_indices[k]);
            }
    }
    const bool face_uv = !(flags & CONTAINER_VERTEX_UV) && (flags & CONTAINER_FACE_UV);
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        bool valid = true;
        for (int k = 0; k < 3; ++k)
            valid = valid && f.vertex[k] >= 0 && f.vertex[k] < object.vertex_count;
        // A face naming a missing vertex would make the device read past the buffer.
        if (!valid) {
            set_triangle(j, 0, 0, 0);
            continue;
        }
        set_triangle(j, f.vertex[0], f.vertex[1], f.vertex[2]);
        if (face_uv)
            for (int k = 0; k < 3; ++k)
                set_uv0(f.vertex[k], f.uv[k].u, f.uv[k].v);
    }
    unlock_vertices();
    unlock_indices();
}
