// Per-frame vertex updates of containers filled from an object: texture
// coordinates and grey levels from the normals, and morphing.
#include "engine/container.h"
#include "engine/mesh/object3d.h"

#include <algorithm>
#include <cmath>

void VertexBufferContainer::fill_sphere_mapped(Object3D& object)
{
    for (int i = 0; i < object.vertex_count; ++i) {
        ObjectVertex& v = object.vertices[i];
        v.uv1 = v.uv0;
        v.uv0.u = (v.normal.x + 1.0f) / 2.0f;
        v.uv0.v = (v.normal.y + 1.0f) / 2.0f;
        // Faces turned away (and broken normals) go black.
        const float g = v.normal.z >= 0.0f ? v.normal.z : 0.0f;
        v.colour.x = v.colour.y = v.colour.z = g;
        v.colour.w = 1.0f;
    }
    fill_from_object(object, CONTAINER_VERTEX_UV | CONTAINER_UV2 | CONTAINER_FACE_UV | CONTAINER_COLOR3 |
                                 CONTAINER_POSITION);
    source_object = &object;
}

void VertexBufferContainer::write_env_map(const Mat4& m, Object3D& object, float scale, float weight)
{
    lock_vertices();
    const int n = std::min(vertex_capacity, object.vertex_count);
    for (int j = 0; j < n; ++j) {
        ObjectVertex& v = object.vertices[j];
        Vec3 t;
        transform_point(t, v.normal, m);
        v.transformed_normal = t;
        const float u = (t.x + 1.0f) / 2.0f;
        const float w = (t.y + 1.0f) / 2.0f;
        const float g = scale * std::max(-t.z, 0.5f);
        if (weight < 0.0f) {
            set_uv0(j, u, w);
            set_color4(j, g, g, g, 1.0f);
        } else {
            set_uv0(j, 0.5f * weight + (1.0f - weight) * u, 0.5f * weight + (1.0f - weight) * w);
            const float grey = weight + (1.0f - weight) * g;
            set_color4(j, grey, grey, grey, 1.0f);
        }
    }
    unlock_vertices();
}

void VertexBufferContainer::update_env_map(Mat4 m, Object3D& object)
{
    write_env_map(m, object, 1.0f, -1.0f);
}

void VertexBufferContainer::update_env_map_scaled(Mat4 m, Object3D& object, float t)
{
    write_env_map(m, object, t, -1.0f);
}

void VertexBufferContainer::update_env_map_blended(Mat4 m, Object3D& object, float w)
{
    write_env_map(m, object, 1.0f, w);
}

void VertexBufferContainer::morph(const Object3D& a, const Object3D& b, float t)
{
    lock_vertices();
    const int n = std::min({vertex_capacity, a.vertex_count, b.vertex_count});
    for (int j = 0; j < n; ++j) {
        const Vec3& p = a.vertices[j].position;
        const Vec3& q = b.vertices[j].position;
        set_position(j, p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z));
    }
    unlock_vertices();
}
