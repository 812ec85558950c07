// Edge meshes: one degenerate quad per edge, or per crease edge of the welded
// mesh, which the extrusion scripts of their users open into fins.
#include "engine/container.h"
#include "engine/mesh/object3d.h"

namespace {

constexpr float WELD_DISTANCE = 1e-5f;
constexpr float CREASE_DOT = 1.0f - 0.001f;

bool valid_face(const Object3D& object, const ObjectFace& f)
{
    for (int k = 0; k < 3; ++k)
        if (f.vertex[k] < 0 || f.vertex[k] >= object.vertex_count)
            return false;
    return true;
}

// First face whose (welded) corners hold the directed edge a to b.
int find_face_welded(const Object3D& object, int a, int b, const int* weld)
{
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        if (!valid_face(object, f))
            continue;
        for (int k = 0; k < 3; ++k) {
            int p = f.vertex[k];
            int q = f.vertex[(k + 1) % 3];
            if (weld) {
                p = weld[p];
                q = weld[q];
            }
            if (p == a && q == b)
                return j;
        }
    }
    return -1;
}

// The quad's side normals: the face's own, the other face's negated when
// it is missing, straight down when both are.
Vec3 side_normal(const Object3D& object, int face, int other)
{
    Vec3 n;
    if (face >= 0)
        return object.faces[face].normal;
    if (other >= 0) {
        const Vec3& o = object.faces[other].normal;
        n.set(-o.x, -o.y, -o.z);
        return n;
    }
    n.set(0.0f, -1.0f, 0.0f);
    return n;
}

void write_quad(VertexBufferContainer& c, const Object3D& object, int k, int a, int b, int g, int h)
{
    const Vec3 ng = side_normal(object, g, h);
    const Vec3 nh = side_normal(object, h, g);
    const int ends[4] = {a, b, b, a};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        const int v = 4 * k + i;
        const Vec3& p = object.vertices[ends[i]].position;
        c.set_position(v, p.x, p.y, p.z);
        const Vec3& n = i < 2 ? ng : nh;
        c.set_normal(v, n.x, n.y, n.z);
        c.set_uv0(v, uv[i][0], uv[i][1]);
    }
}

void write_quad_triangles(VertexBufferContainer& c, int edge_count)
{
    c.lock_indices();
    for (int k = 0; k < edge_count; ++k) {
        c.set_triangle(2 * k, 4 * k, 4 * k + 1, 4 * k + 2);
        c.set_triangle(2 * k + 1, 4 * k, 4 * k + 2, 4 * k + 3);
    }
    c.unlock_indices();
}

} // namespace

int find_face_by_edge(const Object3D& object, int a, int b)
{
    return find_face_welded(object, a, b, nullptr);
}

int edge_list_find(const ContainerEdge* edges, int count, const int* weld, int a, int b)
{
    const int wa = weld[a];
    const int wb = weld[b];
    if (wa == wb)
        return -1;
    for (int i = 0; i < count; ++i) {
        const int ea = weld[edges[i].a];
        const int eb = weld[edges[i].b];
        if ((ea == wa && eb == wb) || (ea == wb && eb == wa))
            return i;
    }
    return -1;
}

bool is_crease_edge(const Object3D& object, int a, int b, const int* weld)
{
    const int g = find_face_welded(object, a, b, weld);
    const int h = find_face_welded(object, b, a, weld);
    if (g < 0 || h < 0)
        return false;
    const Vec3& ng = object.faces[g].normal;
    const Vec3& nh = object.faces[h].normal;
    return ng.x * nh.x + ng.y * nh.y + ng.z * nh.z <= CREASE_DOT;
}

void VertexBufferContainer::build_edge_quads(const Object3D& object, int32_t quad_flags)
{
    ScopedBuffer<ContainerEdge> edges(new ContainerEdge[3 * static_cast<size_t>(object.face_count) + 1]);
    int count = 0;
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        if (!valid_face(object, f))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = f.vertex[k];
            const int b = f.vertex[(k + 1) % 3];
            bool listed = false;
            for (int i = 0; i < count && !listed; ++i)
                listed = (edges.pointer[i].a == a && edges.pointer[i].b == b) ||
                         (edges.pointer[i].a == b && edges.pointer[i].b == a);
            if (!listed)
                edges.pointer[count++] = {a, b};
        }
    }
    flags = quad_flags;
    create(4 * count, 6 * count);
    has_runs = 0;
    lock_vertices();
    for (int k = 0; k < count; ++k) {
        const int a = edges.pointer[k].a;
        const int b = edges.pointer[k].b;
        write_quad(*this, object, k, a, b, find_face_by_edge(object, a, b), find_face_by_edge(object, b, a));
    }
    unlock_vertices();
    write_quad_triangles(*this, count);
}

void VertexBufferContainer::build_crease_quads(const Object3D& object)
{
    build_crease_quads_flags(object, CONTAINER_SHADOW_VOLUME | CONTAINER_NORMALS | CONTAINER_FACE_UV |
                                         CONTAINER_POSITION);
}

void VertexBufferContainer::build_crease_quads_flags(const Object3D& object, int32_t quad_flags)
{
    const int n = object.vertex_count > 0 ? object.vertex_count : 0;
    ScopedBuffer<int> weld(new int[static_cast<size_t>(n) + 1]);
    for (int j = 0; j < n; ++j) {
        weld.pointer[j] = j;
        const Vec3& pj = object.vertices[j].position;
        for (int k = 0; k < j; ++k) {
            if (weld.pointer[k] != k)
                continue;
            const Vec3& pk = object.vertices[k].position;
            const float dx = pj.x - pk.x, dy = pj.y - pk.y, dz = pj.z - pk.z;
            if (dx * dx + dy * dy + dz * dz < WELD_DISTANCE * WELD_DISTANCE)
                weld.pointer[j] = k;
        }
    }
    ScopedBuffer<ContainerEdge> edges(new ContainerEdge[3 * static_cast<size_t>(object.face_count) + 1]);
    int count = 0;
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        if (!valid_face(object, f))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = f.vertex[k];
            const int b = f.vertex[(k + 1) % 3];
            if (weld.pointer[a] == weld.pointer[b] || edge_list_find(edges.pointer, count, weld.pointer, a, b) >= 0)
                continue;
            if (is_crease_edge(object, weld.pointer[a], weld.pointer[b], weld.pointer))
                edges.pointer[count++] = {a, b};
        }
    }
    flags = quad_flags;
    create_with_streams(4 * count, 6 * count, (flags & CONTAINER_EXTRA_STREAMS) ? 1 : 0);
    has_runs = 0;
    delete[] source_vertices;
    delete[] source_faces;
    source_vertices = new int[4 * static_cast<size_t>(count) + 1];
    source_faces = new int[4 * static_cast<size_t>(count) + 1];
    lock_vertices();
    for (int k = 0; k < count; ++k) {
        const int a = edges.pointer[k].a;
        const int b = edges.pointer[k].b;
        const int g = find_face_welded(object, weld.pointer[a], weld.pointer[b], weld.pointer);
        const int h = find_face_welded(object, weld.pointer[b], weld.pointer[a], weld.pointer);
        const int ends[4] = {a, b, b, a};
        const int sides[4] = {g < 0 ? -1 - h : g, g < 0 ? -1 - h : g, h < 0 ? -1 - g : h, h < 0 ? -1 - g : h};
        for (int i = 0; i < 4; ++i) {
            source_vertices[4 * k + i] = ends[i];
            source_faces[4 * k + i] = sides[i];
        }
        write_quad(*this, object, k, a, b, g, h);
    }
    unlock_vertices();
    write_quad_triangles(*this, count);
}
