#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/mesh/object3d.h"

namespace {

constexpr float WELD_DISTANCE = 1e-5f;

// n = e2 x e1 normalised; true when both edges and n are long enough.
bool corner_normal(const Vec3& e1, const Vec3& e2, Vec3& n)
{
    n = e2.cross(e1);
    n.normalize();
    return e1.length() >= 0.001f && e2.length() >= 0.001f && n.length() >= 0.001f;
}

// The face normal from the first of the three corners that gives a sound one.
bool tried_face_normal(const Object3D& o, const ObjectFace& face, Vec3& n)
{
    const Vec3& a = o.vertices[face.vertex[0]].position;
    const Vec3& b = o.vertices[face.vertex[1]].position;
    const Vec3& c = o.vertices[face.vertex[2]].position;
    return corner_normal(b.sub(a), c.sub(a), n) || corner_normal(c.sub(b), a.sub(b), n) ||
           corner_normal(a.sub(c), b.sub(c), n);
}

Vec3 plain_face_normal(const Object3D& o, const ObjectFace& face)
{
    const Vec3& a = o.vertices[face.vertex[0]].position;
    Vec3 n = o.vertices[face.vertex[2]].position.sub(a).cross(o.vertices[face.vertex[1]].position.sub(a));
    n.normalize();
    return n;
}

void normalise_vertex_normals(Object3D& o)
{
    for (int32_t v = 0; v < o.vertex_count; v++)
        if (o.vertices[v].normal.length() > 0.0f) o.vertices[v].normal.normalize();
}

// Steps shared by the plain and smooth passes: tags mark the selection (0)
// and the selected vertices' normals are zeroed.
void select_and_zero(Object3D& o, int32_t material)
{
    for (int32_t v = 0; v < o.vertex_count; v++) o.vertices[v].tag = material == -1 ? 0 : -1;
    if (material != -1) {
        for (int32_t f = 0; f < o.face_count; f++)
            if (o.faces[f].material == material)
                for (int k = 0; k < 3; k++) o.vertices[o.faces[f].vertex[k]].tag = 0;
    }
    for (int32_t v = 0; v < o.vertex_count; v++)
        if (o.vertices[v].tag == 0) o.vertices[v].normal.set(0, 0, 0);
}

// Finds the selected vertices near a point without comparing against every
// vertex: vertices are bucketed in a grid of cells at least as large as the
// weld distance, so a neighbour lies in one of the 27 cells around the point.
class WeldGrid {
public:
    explicit WeldGrid(const Object3D& o) : object_(o), stamp_(size_t(o.vertex_count), -1)
    {
        entries_.reserve(size_t(o.vertex_count));
        for (int32_t v = 0; v < o.vertex_count; v++) {
            if (!o.vertices[v].selected) continue;
            int64_t cell[3];
            if (cell_of(o.vertices[v].position, cell)) entries_.push_back({key(cell[0], cell[1], cell[2]), v});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.vertex < b.vertex; });
    }

    // Calls visit(v) once per face for each selected vertex within the weld
    // distance of one of the corners, in increasing vertex order.
    template <class Visit>
    void for_each_near(int32_t face, const Vec3* corners, Visit visit)
    {
        found_.clear();
        for (int c = 0; c < 3; c++) {
            int64_t cell[3];
            if (!cell_of(corners[c], cell)) continue;
            for (int dx = -1; dx <= 1; dx++)
                for (int dy = -1; dy <= 1; dy++)
                    for (int dz = -1; dz <= 1; dz++) collect(key(cell[0] + dx, cell[1] + dy, cell[2] + dz), corners[c], face);
        }
        std::sort(found_.begin(), found_.end());
        for (int32_t v : found_) visit(v);
    }

private:
    struct Entry {
        uint64_t key;
        int32_t vertex;
    };
    static constexpr float CELL = 4e-5f;
    static constexpr double LIMIT = 1e12;

    static bool cell_of(const Vec3& p, int64_t* cell)
    {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            if (std::isnan(c[k])) return false;
            double q = std::floor(double(c[k]) / CELL);
            cell[k] = int64_t(std::clamp(q, -LIMIT, LIMIT));
        }
        return true;
    }
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    }
    void collect(uint64_t k, const Vec3& point, int32_t face)
    {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                                   [](const Entry& e, uint64_t value) { return e.key < value; });
        for (; it != entries_.end() && it->key == k; ++it) {
            const int32_t v = it->vertex;
            if (stamp_[size_t(v)] == face) continue;
            if (object_.vertices[v].position.sub(point).length() < WELD_DISTANCE) {
                stamp_[size_t(v)] = face;
                found_.push_back(v);
            }
        }
    }

    const Object3D& object_;
    std::vector<Entry> entries_;
    std::vector<int32_t> stamp_;
    std::vector<int32_t> found_;
};

void accumulate_near(Object3D& o, int32_t f, WeldGrid& grid)
{
    ObjectFace& face = o.faces[f];
    const Vec3 n = plain_face_normal(o, face);
    face.normal = n;
    const Vec3 corners[3] = {o.vertices[face.vertex[0]].position, o.vertices[face.vertex[1]].position,
                             o.vertices[face.vertex[2]].position};
    grid.for_each_near(f, corners, [&](int32_t v) {
        o.vertices[v].normal = o.vertices[v].normal.add(n);
        o.vertices[v].tag++;
    });
}

// The per-material passes in one sweep. Run material by material, in the
// order of their first face, each pass would zero and refill the normals of
// the vertices its faces use; so a vertex ends with the contributions of the
// last material that uses it, and only those are added here. This keeps the
// cost linear however many materials a mesh holds.
void per_material_normals(Object3D& o, bool smooth)
{
    MaterialIdList order;
    std::unordered_map<int32_t, int32_t> rank;
    std::vector<int32_t> face_rank(size_t(o.face_count));
    for (int32_t f = 0; f < o.face_count; f++) {
        auto [it, added] = rank.emplace(o.faces[f].material, int32_t(rank.size()));
        if (added) order.append(o.faces[f].material);
        face_rank[size_t(f)] = it->second;
    }
    if (order.count == 0) return;
    std::vector<int32_t> last_rank(size_t(o.vertex_count), -1);
    for (int32_t f = 0; f < o.face_count; f++)
        for (int k = 0; k < 3; k++) {
            int32_t& r = last_rank[size_t(o.faces[f].vertex[k])];
            r = std::max(r, face_rank[size_t(f)]);
        }
    for (int32_t v = 0; v < o.vertex_count; v++) {
        ObjectVertex& vx = o.vertices[v];
        vx.selected = last_rank[size_t(v)] >= 0 ? 1 : 0;
        if (vx.selected) {
            vx.normal.set(0, 0, 0);
            vx.tag = 0;
        }
    }
    auto add = [&](int32_t v, const Vec3& n, int32_t r) {
        if (last_rank[size_t(v)] != r) return;
        o.vertices[v].normal = o.vertices[v].normal.add(n);
        o.vertices[v].tag++;
    };
    if (smooth) {
        WeldGrid grid(o);
        for (int32_t f = 0; f < o.face_count; f++) {
            ObjectFace& face = o.faces[f];
            const Vec3 n = plain_face_normal(o, face);
            face.normal = n;
            const Vec3 corners[3] = {o.vertices[face.vertex[0]].position, o.vertices[face.vertex[1]].position,
                                     o.vertices[face.vertex[2]].position};
            grid.for_each_near(f, corners, [&](int32_t v) { add(v, n, face_rank[size_t(f)]); });
        }
    } else {
        for (int32_t f = 0; f < o.face_count; f++) {
            ObjectFace& face = o.faces[f];
            Vec3 n;
            if (!tried_face_normal(o, face, n)) {
                face.normal.set(0, 0, 0);
                continue;
            }
            face.normal = n;
            for (int k = 0; k < 3; k++) add(face.vertex[k], n, face_rank[size_t(f)]);
        }
    }
    normalise_vertex_normals(o);
}

}  // namespace

bool ObjectFace::accumulate_normal(Object3D& object)
{
    Vec3 n;
    if (!tried_face_normal(object, *this, n)) return false;
    normal = n;
    for (int k = 0; k < 3; k++) {
        ObjectVertex& v = object.vertices[vertex[k]];
        v.normal = v.normal.add(n);
        v.tag++;
    }
    return true;
}

// The brute-force form of the welded passes, kept for single faces; the
// object-wide passes use the grid, which visits the same vertices.
void ObjectFace::accumulate_normal_flagged(Object3D& object)
{
    const Vec3 n = plain_face_normal(object, *this);
    normal = n;
    const Vec3 corners[3] = {object.vertices[vertex[0]].position, object.vertices[vertex[1]].position,
                             object.vertices[vertex[2]].position};
    for (int32_t i = 0; i < object.vertex_count; i++) {
        ObjectVertex& v = object.vertices[i];
        if (!v.selected) continue;
        for (const Vec3& p : corners) {
            if (v.position.sub(p).length() < WELD_DISTANCE) {
                v.normal = v.normal.add(n);
                v.tag++;
                break;
            }
        }
    }
}

void ObjectFace::accumulate_normal_welded(Object3D& object)
{
    accumulate_normal_flagged(object);
}

void Object3D::compute_normals(int32_t material)
{
    select_and_zero(*this, material);
    for (int32_t f = 0; f < face_count; f++) {
        if (material != -1 && faces[f].material != material) continue;
        if (!faces[f].accumulate_normal(*this)) faces[f].normal.set(0, 0, 0);
    }
    normalise_vertex_normals(*this);
}

void Object3D::compute_normals_per_material()
{
    per_material_normals(*this, false);
}

void Object3D::compute_smooth_normals(int32_t material)
{
    select_and_zero(*this, material);
    for (int32_t v = 0; v < vertex_count; v++) vertices[v].selected = 0;
    for (int32_t f = 0; f < face_count; f++)
        if (material == -1 || faces[f].material == material)
            for (int k = 0; k < 3; k++) vertices[faces[f].vertex[k]].selected = 1;
    WeldGrid grid(*this);
    for (int32_t f = 0; f < face_count; f++)
        if (material == -1 || faces[f].material == material) accumulate_near(*this, f, grid);
    normalise_vertex_normals(*this);
}

void Object3D::compute_smooth_normals_per_material()
{
    per_material_normals(*this, true);
}

void Object3D::compute_welded_normals(int32_t material)
{
    for (int32_t v = 0; v < vertex_count; v++) {
        vertices[v].tag = 0;
        vertices[v].normal.set(0, 0, 0);
        vertices[v].selected = 1;
    }
    WeldGrid grid(*this);
    for (int32_t f = 0; f < face_count; f++)
        if (material == -1 || faces[f].material == material) accumulate_near(*this, f, grid);
    normalise_vertex_normals(*this);
}
