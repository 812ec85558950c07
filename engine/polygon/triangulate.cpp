// Bridging holes into the outer contour, the ear loop and the closing fan.
#include "engine/polygon/triangulate.h"

#include <algorithm>
#include <vector>

#include "engine/polygon/plane_math.h"

int16_t g_tri_group = 0;

namespace {

const float HOLE_SIZE_LIMIT = 0.01f;
const float BRIDGE_START_LENGTH = 10000000.0f;
// Between two ears the loop takes at most two turns (edges with the whole
// contour inside, then one ear test per vertex), so a contour of n vertices
// is cut in fewer than 2 n^2 steps; the budget is only a backstop.
const int64_t EAR_LOOP_STEPS_MIN = 250;
const int BRIDGE_PASSES = 5;

struct TriangleWriter {
    TriangleSink& out;
    const std::vector<int32_t>& map;
    int32_t user0, user1;
    uint8_t tag;

    void write(int32_t a, int32_t b, int32_t c) const
    {
        int32_t corners[3] = {map[size_t(a)], map[size_t(b)], map[size_t(c)]};
        if (corners[0] < 0 || corners[1] < 0 || corners[2] < 0) return;  // a vertex that did not fit
        if (out.triangle_count >= out.triangle_capacity) return;
        OutputTriangle& t = out.triangles[out.triangle_count++];
        for (int i = 0; i < 3; ++i) t.corner[i] = corners[i];
        t.user0 = user0;
        t.user1 = user1;
        t.group = g_tri_group;
        t.tag = tag;
    }
};

// Maps every vertex number of the list to a new output vertex, in list order.
std::vector<int32_t> output_vertices(const ObjectVertex* vertices, IndexList& list, TriangleSink& out)
{
    int32_t largest = -1;
    for (IndexNode* node = list.first; node; node = node->next)
        if (node->value > largest) largest = node->value;
    std::vector<int32_t> map(size_t(largest + 1), -1);
    for (IndexNode* node = list.first; node; node = node->next) {
        int32_t n = node->value;
        if (n < 0 || map[size_t(n)] >= 0 || out.vertex_count >= out.vertex_capacity) continue;
        map[size_t(n)] = out.vertex_count;
        ObjectVertex& v = out.vertices[out.vertex_count++];
        v = ObjectVertex();
        v.position = vertices[n].position;
        v.uv0 = vertices[n].uv0;
        v.uv1 = vertices[n].uv1;
    }
    return map;
}

enum class Corner { Kept, Ear, Flat };

// How the ear loop treats the corner at cur; s is the distance of prev
// beyond the edge from cur to next. An ear with a clear diagonal must not
// turn the wrong way, however slightly, or it makes a flipped sliver; a
// clear corner turned the wrong way by no more than the collinearity
// threshold is flat, and is cut without a triangle, as the simplification
// drops a straight-on vertex.
Corner classify_corner(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t prev, int32_t cur,
                       int32_t next, float s)
{
    const Vec3& P = vertices[prev].position;
    const Vec3& C = vertices[cur].position;
    const Vec3& N = vertices[next].position;
    if (s <= g_tri_fine_epsilon && !diagonal_crosses_contour(vertices, list, normal, prev, next) &&
        !triangle_contains_contour_vertex(vertices, list, normal, prev, cur, next))
        return s <= 0.0f ? Corner::Ear : Corner::Flat;
    if (distance3(N, C) < g_tri_epsilon && s <= g_tri_fine_epsilon) return Corner::Ear;
    if (distance3(C, P) < g_tri_epsilon && s <= g_tri_fine_epsilon) return Corner::Ear;
    return Corner::Kept;
}

bool hole_too_small(const ObjectVertex* vertices, IndexList& hole)
{
    for (int32_t i = 0; i < hole.count; ++i) {
        const Vec3& a = vertices[hole.at(i)->value].position;
        const Vec3& b = vertices[hole.at((i + 1) % hole.count)->value].position;
        if (distance3(a, b) > HOLE_SIZE_LIMIT) return false;
    }
    return true;
}

bool bridge_crosses(const ObjectVertex* vertices, ContourList& contours, IndexList& merged, const Vec3& normal,
                    int32_t o, int32_t h)
{
    for (Contour* c = contours.begin2(); c; c = contours.next2())
        if (diagonal_crosses_contour(vertices, c->vertices, normal, o, h)) return true;
    return diagonal_crosses_contour(vertices, merged, normal, o, h);
}

bool bridge_is_valid(const ObjectVertex* vertices, ContourList& contours, IndexList& merged, IndexList& hole,
                     const Vec3& normal, uint8_t mode, int32_t i, int32_t j)
{
    int32_t o = merged.at(i)->value;
    int32_t h = hole.at(j)->value;
    g_tri_crossing_mode = mode;
    bool crosses = bridge_crosses(vertices, contours, merged, normal, o, h);
    g_tri_crossing_mode = TRI_STRICT;
    if (crosses) return false;
    if (count_coincident_vertices(merged, vertices, o) >= 2 || count_coincident_vertices(merged, vertices, h) >= 2 ||
        count_coincident_vertices(hole, vertices, o) >= 2 || count_coincident_vertices(hole, vertices, h) >= 2)
        return false;
    int32_t o_prev = merged.at((i + merged.count - 1) % merged.count)->value;
    int32_t o_next = merged.at((i + 1) % merged.count)->value;
    int32_t h_prev = hole.at((j + hole.count - 1) % hole.count)->value;
    int32_t h_next = hole.at((j + 1) % hole.count)->value;
    if (is_degenerate_corner(merged, vertices, o, o_prev, o_next) ||
        is_degenerate_corner(merged, vertices, h, h_prev, h_next))
        return false;
    // A bridge that runs straight on from an edge at either end, or back
    // along it, makes a corner that the simplification before the ear loop
    // removes, which would leave the bridge lying over that edge.
    const Vec3 &O = vertices[o].position, &H = vertices[h].position;
    return !is_straight_corner(vertices[o_prev].position, O, H) && !is_straight_corner(O, H, vertices[h_next].position) &&
           !is_straight_corner(vertices[h_prev].position, H, O) && !is_straight_corner(H, O, vertices[o_next].position);
}

// Looks for the shortest valid bridge from the merged contour to the hole,
// the first in list order among equally short ones; stores its ends in the
// hole and returns whether one was found. Only a candidate shorter than the
// best so far goes through the costly tests.
bool find_bridge(const ObjectVertex* vertices, ContourList& contours, IndexList& merged, Contour& hole,
                 const Vec3& normal, uint8_t mode)
{
    IndexList& h_list = hole.vertices;
    float best = BRIDGE_START_LENGTH;
    bool found = false;
    int32_t i = 0;
    for (IndexNode* a = merged.first; a && i < merged.count; a = a->next, ++i) {
        int32_t j = 0;
        for (IndexNode* b = h_list.first; b && j < h_list.count; b = b->next, ++j) {
            float length = distance3(vertices[b->value].position, vertices[a->value].position);
            if (!(length < best) || !bridge_is_valid(vertices, contours, merged, h_list, normal, mode, i, j)) continue;
            best = length;
            hole.bridge_outer = i;
            hole.bridge_hole = j;
            found = true;
        }
    }
    return found;
}

// The contour holding the longest edge (the first of equal ones); null when
// no edge is longer than 0.
Contour* longest_edge_contour(const ObjectVertex* vertices, ContourList& contours)
{
    float best = 0.0f;
    Contour* outer = nullptr;
    for (Contour* c = contours.begin(); c; c = contours.next()) {
        IndexList& list = c->vertices;
        for (int32_t i = 0; i < list.count; ++i) {
            float length = distance3(vertices[list.at(i)->value].position,
                                     vertices[list.at((i + 1) % list.count)->value].position);
            if (length > best) {
                best = length;
                outer = c;
            }
        }
    }
    return outer;
}

}  // namespace

void triangulate_contours(const ObjectVertex* vertices, ContourList& contours, const Vec3& normal,
                          TriangleSink& out, int32_t user0, int32_t user1, uint8_t tag)
{
    g_tri_group = 0;
    triangulate_with_holes(vertices, contours, normal, out, user0, user1, tag);
}

void triangulate_contour(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, TriangleSink& out,
                         int32_t user0, int32_t user1, uint8_t tag)
{
    if (list.count < 3) return;
    simplify_contour(list, vertices);
    std::vector<int32_t> map = output_vertices(vertices, list, out);
    TriangleWriter writer{out, map, user0, user1, tag};

    int32_t i = 0;
    int32_t countdown = list.count;
    int32_t failed_in_a_row = 0;  // ear tests that failed since the last ear
    bool rejected = false;
    const int64_t budget = std::max(EAR_LOOP_STEPS_MIN, 2 * int64_t(list.count) * list.count);
    // Once an ear test fails, every following vertex is tested as an ear; a
    // whole turn of failed tests means no ear is left and the fan finishes.
    for (int64_t steps = 0; countdown > 0 && failed_in_a_row < list.count && steps < budget; ++steps) {
        int32_t count = list.count;
        int32_t cur = list.at(i)->value;
        int32_t next = list.at((i + 1) % count)->value;
        Vec3 k = edge_plane_normal(normal, vertices[cur].position, vertices[next].position);
        float d = -dot3(k, vertices[cur].position);
        if (!rejected && !any_vertex_beyond_plane(vertices, list, k, d, cur, next)) {
            --countdown;
            ++i;
        } else {
            int32_t prev = list.at((i - 1 + count) % count)->value;
            float s = dot3(k, vertices[prev].position) + d;
            Corner corner = classify_corner(vertices, list, normal, prev, cur, next, s);
            if (corner != Corner::Kept) {
                if (corner == Corner::Ear) writer.write(prev, cur, next);
                list.remove_at(i);
                rejected = false;
                failed_in_a_row = 0;
                countdown = list.count;
                i = i - 1 < 0 ? list.count - 1 : i - 1;
            } else {
                ++i;
                countdown = list.count;
                rejected = true;
                ++failed_in_a_row;
            }
        }
        if (i >= list.count) i = 0;
    }

    // A fan triangle whose first corner lies beyond its far edge by no more
    // than the collinearity threshold is a flat sliver turned over by
    // rounding: it adds no area, and is left out.
    const int32_t apex = list.count > 0 ? list.at(0)->value : -1;
    for (int32_t j = 1; j + 1 < list.count; ++j) {
        int32_t b = list.at(j)->value, c = list.at(j + 1)->value;
        Vec3 k = edge_plane_normal(normal, vertices[b].position, vertices[c].position);
        float s = dot3(k, vertices[apex].position) - dot3(k, vertices[b].position);
        if (s > 0.0f && s <= g_tri_fine_epsilon) continue;
        writer.write(apex, b, c);
    }
}

void triangulate_with_holes(const ObjectVertex* vertices, ContourList& contours, const Vec3& normal,
                            TriangleSink& out, int32_t user0, int32_t user1, uint8_t tag)
{
    if (contours.count == 0) return;
    if (contours.count == 1) {
        g_tri_crossing_mode = TRI_STRICT;
        triangulate_contour(vertices, contours.first->vertices, normal, out, user0, user1, tag);
        contours.clear();
        return;
    }

    Contour* outer = longest_edge_contour(vertices, contours);
    if (!outer) {  // nothing but points: no outline to fill
        contours.clear();
        return;
    }
    IndexList merged;
    merged.copy_from(outer->vertices);
    contours.iterator = outer;
    contours.remove_current();

    for (int pass = 0; pass < BRIDGE_PASSES && contours.count > 0; ++pass) {
        Contour* hole = contours.begin();
        while (hole) {
            if (hole_too_small(vertices, hole->vertices)) {
                hole = contours.remove_current();
                continue;
            }
            bool found = find_bridge(vertices, contours, merged, *hole, normal, TRI_TOUCHING) ||
                         find_bridge(vertices, contours, merged, *hole, normal, TRI_STRICT);
            if (found) {
                merged.splice_hole(hole->bridge_outer, hole->vertices, hole->bridge_hole);
                contours.iterator = hole;  // the searches walked the list with the second iterator only
                hole = contours.remove_current();
            } else {
                hole = contours.next();
            }
        }
    }

    g_tri_crossing_mode = TRI_STRICT;
    triangulate_contour(vertices, merged, normal, out, user0, user1, tag);
    contours.clear();
}
