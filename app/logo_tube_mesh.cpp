/*
 * Builds the emblem's tubes by placing a ring of vertices at each stroke point and stitching
 * neighbouring rings together with triangles. logo_tube_mesh_build cleans the strokes, then hands
 * each to build_closed or build_open, which append through one shared TubeWriter whose running
 * counts are also the next free indices. Room is allocated once, and both builders ask fits before
 * they write, because the writer's other methods check no bounds.
 */
#include "app/logo_tube_mesh.h"

#include <cmath>

#include "app/logo_strokes.h"
#include "engine/core/math3d.h"

namespace {

// Applies to vertices and faces alike, and faces run out first. The built-in table fits whole up
// to 22 sides; at 23 the last stroke would bring the face count to 8924 + 1104 = 10028 and is left
// out.
constexpr int MESH_ROOM = 10000;
constexpr float SAME_POINT = 0.00001f;

// Rows 0 to 2 hold axes and row 3 the position, so only row 3 ends in 1.
void set_row(Mat4& frame, int row, const Vec3& v)
{
    frame.m[row * 4 + 0] = v.x;
    frame.m[row * 4 + 1] = v.y;
    frame.m[row * 4 + 2] = v.z;
    frame.m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
}

// The side axis is the tangent turned a quarter turn in the xy plane, and row 1 is always the z
// axis. Rings therefore do not twist along a stroke, and join can pair equal vertex numbers. A
// tangent of (1, 0, 0) gives the side (0, 1, 0). This relies on strokes that lie flat in xy: a
// tangent along z would leave a side of zero length.
void set_frame(Mat4& frame, const Vec3& tangent, const Vec3& position)
{
    Vec3 side = {-tangent.y, tangent.x, 0.0f};
    side.normalize();
    set_row(frame, 0, side);
    set_row(frame, 1, {0.0f, 0.0f, 1.0f});
    set_row(frame, 2, tangent);
    set_row(frame, 3, position);
}

Vec3 direction(const Vec3& from, const Vec3& to)
{
    Vec3 d = to.sub(from);
    d.normalize();
    return d;
}

// Appends rings, joins and fans to an object allocated with room to spare.
class TubeWriter {
public:
    TubeWriter(Object3D& mesh, int sides) : mesh_(mesh), sides_(sides) {}

    int vertex_count() const { return vertices_; }
    int face_count() const { return faces_; }

    // Whether a stroke that needs this many more rings and poles still fits.
    bool fits(int rings, int poles) const
    {
        const long long more_vertices = static_cast<long long>(rings) * sides_ + poles;
        // Exact for a closed stroke, one band of 2 * sides faces too many for an open one. The
        // upright bar with 8 sides has 8 rings and 2 poles: 66 vertices and 128 faces are written,
        // while 144 faces are asked for.
        const long long more_faces = 2LL * sides_ * (rings + poles - (poles ? 1 : 0));
        return vertices_ + more_vertices <= MESH_ROOM && faces_ + more_faces <= MESH_ROOM;
    }

    int ring(const Mat4& frame, float radius)
    {
        const int base = vertices_;
        for (int k = 0; k < sides_; ++k) {
            const float angle = 2.0f * MATH_PI * static_cast<float>(k) / static_cast<float>(sides_);
            const Vec3 local = {radius * std::cos(angle), radius * std::sin(angle), 0.0f};
            transform_point(mesh_.vertices[vertices_++].position, local, frame);
        }
        return base;
    }

    int pole(const Vec3& position)
    {
        mesh_.vertices[vertices_].position = position;
        return vertices_++;
    }

    // Splits each quad between two rings into two triangles. The remainder leads the last quad
    // back to the start: with 8 sides, k = 8 connects vertex 7 to vertex 0. Only indices are
    // written, so the current ring may still be waiting to be added.
    void join(int previous, int current, int material)
    {
        for (int k = 1; k <= sides_; ++k) {
            const int wrapped = k % sides_;
            face(previous + k - 1, current + k - 1, current + wrapped, material);
            face(previous + k - 1, current + wrapped, previous + wrapped, material);
        }
    }

    // The fan from a pole to the ring that starts at `ring_base`; `forward`
    // gives the start cap's winding, else the end cap's.
    void fan(int pole_index, int ring_base, bool forward, int material)
    {
        for (int k = 0; k < sides_; ++k) {
            const int a = ring_base + k;
            const int b = ring_base + (k + 1) % sides_;
            if (forward)
                face(pole_index, a, b, material);
            else
                face(pole_index, b, a, material);
        }
    }

private:
    Object3D& mesh_;
    int sides_;
    int vertices_ = 0;
    int faces_ = 0;

    void face(int a, int b, int c, int material)
    {
        ObjectFace& f = mesh_.faces[faces_++];
        f.vertex[0] = a;
        f.vertex[1] = b;
        f.vertex[2] = c;
        f.material = material;
    }
};

// Closed again when the ends meet; points closer than 1e-5 to the last kept
// one are dropped.
void clean_stroke(StrokeNode& stroke)
{
    if (logo_stroke_is_closed(stroke.points))
        stroke.closed = true;
    PointNode* kept = stroke.points.first();
    if (!kept)
        return;
    PointNode* node = kept->next;
    while (node) {
        // Fetched before remove can delete the node. Equal neighbours have to go because a segment
        // of zero length has no direction; the table holds one such pair each in the spiral, the
        // ring and the zig-zag.
        PointNode* following = node->next;
        if (node->position().sub(kept->position()).length() < SAME_POINT)
            stroke.points.remove(node);
        else
            kept = node;
        node = following;
    }
}

void build_closed(TubeWriter& tube, PointList& points, float radius, int material)
{
    // The last point repeats the first, so the pentagon's 6 points become 5 rings and the final
    // join closes the loop.
    points.pop_back();
    const int n = points.count();
    if (!tube.fits(n, 0))
        return;
    const float ring_radius = material == 1 ? radius * 0.5f : radius * 0.7f;
    const int first_ring = tube.vertex_count();
    int previous = -1;
    Mat4 frame;
    for (int u = 0; u < n; ++u) {
        // Adding n keeps the index from going negative: at u = 0 with 5 points it is (0 - 1 + 5) %
        // 5 = 4.
        const Vec3 before = points.at((u - 1 + n) % n)->position();
        const Vec3 at = points.at(u)->position();
        const Vec3 after = points.at((u + 1) % n)->position();
        logo_frame_inner(frame, before, at, after);
        const int base = tube.vertex_count();
        if (previous >= 0)
            tube.join(previous, base, material);
        previous = tube.ring(frame, ring_radius);
    }
    if (previous >= 0)
        tube.join(previous, first_ring, material);
}

void build_open(TubeWriter& tube, PointList& points, float radius, int material)
{
    const int n = points.count();
    // An open stroke of n points takes n + 6 rings, three of them in each cap, and two poles. One
    // that does not fit is skipped whole, before anything is written.
    if (n == 0 || !tube.fits(n >= 2 ? n + 6 : 7, 2))
        return;
    const Vec3 p0 = points.at(0)->position();
    const Vec3 p1 = points.at(1)->position(); // the last node when n is 1
    Mat4 frame;
    int previous = -1;
    auto ring_after = [&](float ring_radius) {
        const int base = tube.vertex_count();
        if (previous >= 0)
            tube.join(previous, base, material);
        previous = tube.ring(frame, ring_radius);
    };

    const Vec3 e = direction(p0, p1);
    // Levels 3, 2 and 1 stand for 67.5, 45 and 22.5 degrees on a quarter circle, outermost first.
    // Level 3 lies 0.924 of the radius before p0 with a ring of 0.383 of the radius; at level 1
    // the two factors are swapped.
    for (int level = 3; level >= 1; --level) {
        Vec3 centre;
        centre.set_scaled(-radius * std::sin(level * MATH_PI / 8.0f), e);
        centre = p0.add(centre);
        logo_frame_end(frame, p0, p1, centre);
        if (level == 3) {
            const int pole = tube.pole(centre);
            // The pole must already be added, so that vertex_count() is the index of the ring that
            // ring_after writes next.
            tube.fan(pole, tube.vertex_count(), true, material);
        }
        ring_after(radius * std::cos(level * MATH_PI / 8.0f));
    }
    logo_frame_end(frame, p0, p1, p0);
    ring_after(radius);
    for (int u = 1; u <= n - 2; ++u) {
        // The order in which the three at() calls run does not matter: each returns its node
        // wherever the cursor stands, and position() copies the value out.
        logo_frame_inner(frame, points.at(u - 1)->position(), points.at(u)->position(),
                         points.at(u + 1)->position());
        ring_after(radius);
    }
    const Vec3 last = points.at(n - 1)->position();
    const Vec3 before_last = points.at(n >= 2 ? n - 2 : 0)->position();
    if (n >= 2) {
        logo_frame_end(frame, before_last, last, last);
        ring_after(radius);
    }
    const Vec3 e_end = direction(before_last, last);
    for (int level = 1; level <= 3; ++level) {
        Vec3 centre;
        centre.set_scaled(radius * std::sin(level * MATH_PI / 8.0f), e_end);
        logo_frame_end(frame, before_last, last, last.add(centre));
        ring_after(radius * std::cos(level * MATH_PI / 8.0f));
    }
    Vec3 tip;
    tip.set_scaled(radius, e_end);
    const int pole = tube.pole(last.add(tip));
    // previous is now the level 3 ring of the end cap, and the reversed winding makes this fan
    // face the opposite way from the start cap's.
    tube.fan(pole, previous, false, material);
}

} // namespace

void logo_frame_end(Mat4& frame, const Vec3& start, const Vec3& end, const Vec3& position)
{
    set_frame(frame, direction(start, end), position);
}

void logo_frame_inner(Mat4& frame, const Vec3& prev, const Vec3& cur, const Vec3& next)
{
    const Vec3 a = direction(prev, cur);
    const Vec3 b = direction(cur, next);
    Vec3 t;
    // At a zig-zag peak the directions (0.6, 0.8) and (0.6, -0.8) average to (0.6, 0), which
    // normalizes to (1, 0). A stroke that turned straight back on itself would average to zero and
    // have no tangent.
    t.set_scaled(0.5f, a.add(b));
    t.normalize();
    set_frame(frame, t, cur);
}

Object3D* logo_tube_mesh_build(int sides, float radius)
{
    Object3D* mesh = new Object3D;
    if (sides < 1)
        sides = 1;
    for (StrokeNode* stroke = g_logo_strokes.first(); stroke; stroke = stroke->next)
        clean_stroke(*stroke);
    mesh->allocate(MESH_ROOM, MESH_ROOM);
    TubeWriter tube(*mesh, sides);
    int closed_material = 1;
    // Counts closed strokes too, so materials depend on list order: the arcs, wave and bar are 2
    // to 5 and get material 0, the spiral, ring and zig-zag are 6 to 8 and get material 2. The
    // list must therefore begin with the table's strokes.
    int stroke_number = 0;
    for (StrokeNode* stroke = g_logo_strokes.first(); stroke; stroke = stroke->next) {
        ++stroke_number;
        if (stroke->closed) {
            build_closed(tube, stroke->points, radius, closed_material);
            ++closed_material;
        } else {
            build_open(tube, stroke->points, radius, stroke_number <= 5 ? 0 : 2);
        }
    }
    // The counts are set to what was really written before faces are linked and normals computed,
    // as the allocation was for the full room.
    mesh->vertex_count = tube.vertex_count();
    mesh->face_count = tube.face_count();
    mesh->link_faces();
    mesh->compute_normals(-1);
    for (StrokeNode* stroke = g_logo_strokes.first(); stroke; stroke = stroke->next)
        stroke->points.clear();
    return mesh;
}
