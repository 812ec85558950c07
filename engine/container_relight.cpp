// Grey levels of the current container from an object's normals.
#include "engine/container.h"
#include "engine/mesh/object3d.h"
#include "engine/renderer.h"

#include <algorithm>

void Renderer::relight_current_container(float alpha, Object3D* object, Mat4 m)
{
    VertexBufferContainer* c = current_container;
    if (!c || !object)
        return;
    c->lock_vertices();
    const int n = std::min(c->vertex_capacity, object->vertex_count);
    for (int j = 0; j < n; ++j) {
        ObjectVertex& v = object->vertices[j];
        Vec3 t;
        transform_point(t, v.normal, m);
        v.transformed_normal = t;
        // Not-a-number fails the comparison and counts as dark.
        const float grey = t.z >= 0.4f ? std::min(t.z, 1.0f) : 0.4f;
        c->set_color4(j, grey, grey, grey, alpha);
    }
    c->unlock_vertices();
}
