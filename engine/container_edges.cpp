// Edge meshes: one degenerate quad per edge, or per crease edge of the welded
// mesh, which the extrusion scripts of their users open into fins. Vertices
// are welded through a grid of cells and edges found through hash tables, so
// that the cost grows with the mesh (a 3D title of hundreds of letters).
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/container.h"
#include "engine/mesh/object3d.h"

namespace {

constexpr float WELD_DISTANCE = 1e-5f;
// Twice the weld distance: two points closer than the distance never lie
// more than one cell apart along an axis, whatever the rounding.
constexpr double WELD_CELL = 2e-5;
constexpr float CREASE_DOT = 1.0f - 0.001f;

bool valid_face(const Object3D& object, const ObjectFace& f)
{
    for (int k = 0; k < 3; ++k)
        if (f.vertex[k] < 0 || f.vertex[k] >= object.vertex_count)
            return false;
    return true;
}

uint64_t pair_key(int a, int b)
{
    return uint64_t(uint32_t(a)) << 32 | uint32_t(b);
}

// A cell of the weld grid: each coordinate's cell number, as a double so that
// no coordinate overflows it (past 2^53 a float's step is far wider than a
// cell, so points that close are equal there).
struct Cell {
    double x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const Cell& c) const
    {
        uint64_t h = 0;
        for (double v : {c.x, c.y, c.z}) {
            uint64_t bits;
            v += 0.0;  // -0 and +0 are one cell
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 0x100000001B3ull + (h >> 29);
        }
        return size_t(h);
    }
};

// The vertex each vertex welds to: the last earlier vertex that welds to
// itself and lies closer than the weld distance, else the vertex itself.
std::vector<int> weld_vertices(const Object3D& object)
{
    const int n = object.vertex_count > 0 ? object.vertex_count : 0;
    std::vector<int> weld(static_cast<size_t>(n));
    std::unordered_map<Cell, std::vector<int>, CellHash> cells;
    for (int j = 0; j < n; ++j) {
        weld[j] = j;
        const Vec3& pj = object.vertices[j].position;
        // A coordinate that is not finite is closer to no point.
        if (!std::isfinite(pj.x) || !std::isfinite(pj.y) || !std::isfinite(pj.z))
            continue;
        const Cell home{std::floor(pj.x / WELD_CELL), std::floor(pj.y / WELD_CELL), std::floor(pj.z / WELD_CELL)};
        int last = -1;
        for (double dx = -1; dx <= 1; ++dx)
            for (double dy = -1; dy <= 1; ++dy)
                for (double dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(Cell{home.x + dx, home.y + dy, home.z + dz});
                    if (found == cells.end())
                        continue;
                    for (int k : found->second) {
                        const Vec3& pk = object.vertices[k].position;
                        const float ex = pj.x - pk.x, ey = pj.y - pk.y, ez = pj.z - pk.z;
                        if (k > last && ex * ex + ey * ey + ez * ez < WELD_DISTANCE * WELD_DISTANCE)
                            last = k;
                    }
                }
        if (last >= 0)
            weld[j] = last;
        else
            cells[home].push_back(j);
    }
    return weld;
}

// The first face (in face order) whose corners, welded, hold each directed
// edge.
class EdgeFaces {
public:
    EdgeFaces(const Object3D& object, const std::vector<int>& weld)
    {
        for (int j = 0; j < object.face_count; ++j) {
            const ObjectFace& f = object.faces[j];
            if (!valid_face(object, f))
                continue;
            for (int k = 0; k < 3; ++k)
                first_.emplace(pair_key(weld[f.vertex[k]], weld[f.vertex[(k + 1) % 3]]), j);
        }
    }
    // The face of the directed edge a to b (welded ends), -1 when none.
    int face(int a, int b) const
    {
        const auto found = first_.find(pair_key(a, b));
        return found == first_.end() ? -1 : found->second;
    }

private:
    std::unordered_map<uint64_t, int> first_;
};

// One quad's edge: its two object vertices and the faces on either side.
struct QuadEdge {
    int a, b;
    int g, h;
};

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

void write_quad(VertexBufferContainer& c, const Object3D& object, int k, const QuadEdge& e)
{
    const Vec3 ng = side_normal(object, e.g, e.h);
    const Vec3 nh = side_normal(object, e.h, e.g);
    const int ends[4] = {e.a, e.b, e.b, e.a};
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

// Each edge's ends in either order: the same key.
uint64_t undirected_key(int a, int b)
{
    return a < b ? pair_key(a, b) : pair_key(b, a);
}

} // namespace

void VertexBufferContainer::build_edge_quads(const Object3D& object, int32_t quad_flags)
{
    std::vector<int> same(static_cast<size_t>(object.vertex_count > 0 ? object.vertex_count : 0));
    for (size_t v = 0; v < same.size(); ++v)
        same[v] = int(v);
    const EdgeFaces faces(object, same);
    std::vector<QuadEdge> edges;
    std::unordered_set<uint64_t> listed;
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        if (!valid_face(object, f))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = f.vertex[k];
            const int b = f.vertex[(k + 1) % 3];
            if (listed.insert(undirected_key(a, b)).second)
                edges.push_back({a, b, faces.face(a, b), faces.face(b, a)});
        }
    }
    const int count = static_cast<int>(edges.size());
    flags = quad_flags;
    create(4 * count, 6 * count);
    has_runs = 0;
    lock_vertices();
    for (int k = 0; k < count; ++k)
        write_quad(*this, object, k, edges[k]);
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
    const std::vector<int> weld = weld_vertices(object);
    const EdgeFaces faces(object, weld);
    // Each welded edge once, in the order the faces first name it, when the
    // faces on its two sides turn away from each other.
    std::vector<QuadEdge> edges;
    std::unordered_set<uint64_t> listed;
    for (int j = 0; j < object.face_count; ++j) {
        const ObjectFace& f = object.faces[j];
        if (!valid_face(object, f))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int a = f.vertex[k];
            const int b = f.vertex[(k + 1) % 3];
            const int wa = weld[a], wb = weld[b];
            if (wa == wb || listed.count(undirected_key(wa, wb)))
                continue;
            const int g = faces.face(wa, wb);
            const int h = faces.face(wb, wa);
            if (g < 0 || h < 0)
                continue;
            const Vec3& ng = object.faces[g].normal;
            const Vec3& nh = object.faces[h].normal;
            if (ng.x * nh.x + ng.y * nh.y + ng.z * nh.z > CREASE_DOT)
                continue;
            listed.insert(undirected_key(wa, wb));
            edges.push_back({a, b, g, h});
        }
    }
    const int count = static_cast<int>(edges.size());
    flags = quad_flags;
    create_with_streams(4 * count, 6 * count, (flags & CONTAINER_EXTRA_STREAMS) ? 1 : 0);
    has_runs = 0;
    delete[] source_vertices;
    delete[] source_faces;
    source_vertices = new int[4 * static_cast<size_t>(count) + 1];
    source_faces = new int[4 * static_cast<size_t>(count) + 1];
    lock_vertices();
    for (int k = 0; k < count; ++k) {
        const QuadEdge& e = edges[k];
        const int ends[4] = {e.a, e.b, e.b, e.a};
        for (int i = 0; i < 4; ++i) {
            source_vertices[4 * k + i] = ends[i];
            source_faces[4 * k + i] = i < 2 ? e.g : e.h;
        }
        write_quad(*this, object, k, e);
    }
    unlock_vertices();
    write_quad_triangles(*this, count);
}
