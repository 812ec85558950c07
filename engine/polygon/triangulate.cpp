// Bridging holes into the outer contour, the ear loop and the closing fan.
#include "engine/polygon/triangulate.h"

#include <vector>

#include "engine/polygon/plane_math.h"

int16_t g_tri_group = 0;

namespace {

const float HOLE_SIZE_LIMIT = 0.01f;
const float BRIDGE_START_LENGTH = 10000000.0f;
const int EAR_LOOP_STEP_CAP = 250;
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

bool is_ear(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t prev, int32_t cur,
            int32_t next, float s)
{
    const Vec3& P = vertices[prev].position;
    const Vec3& C = vertices[cur].position;
    const Vec3& N = vertices[next].position;
    if (!diagonal_crosses_contour(vertices, list, normal, prev, next) &&
        !triangle_contains_contour_vertex(vertices, list, normal, prev, cur, next) && s <= g_tri_epsilon)
        return true;
    if (distance3(N, C) < g_tri_epsilon && s <= g_tri_fine_epsilon) return true;
    return distance3(C, P) < g_tri_epsilon && s <= g_tri_fine_epsilon;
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

// Looks for the shortest valid bridge from the merged contour to the hole;
// stores its ends in the hole and returns whether one was found.
bool find_bridge(const ObjectVertex* vertices, ContourList& contours, IndexList& merged, Contour& hole,
                 const Vec3& normal, uint8_t mode)
{
    IndexList& h_list = hole.vertices;
    float best = BRIDGE_START_LENGTH;
    bool found = false;
    for (int32_t i = 0; i < merged.count; ++i) {
        for (int32_t j = 0; j < h_list.count; ++j) {
            int32_t o = merged.at(i)->value;
            int32_t h = h_list.at(j)->value;
            g_tri_crossing_mode = mode;
            bool crosses = bridge_crosses(vertices, contours, merged, normal, o, h);
            g_tri_crossing_mode = TRI_STRICT;
            if (crosses) continue;
            if (count_coincident_vertices(merged, vertices, o) >= 2 ||
                count_coincident_vertices(merged, vertices, h) >= 2 ||
                count_coincident_vertices(h_list, vertices, o) >= 2 ||
                count_coincident_vertices(h_list, vertices, h) >= 2)
                continue;
            int32_t o_prev = merged.at((i + merged.count - 1) % merged.count)->value;
            int32_t o_next = merged.at((i + 1) % merged.count)->value;
            int32_t h_prev = h_list.at((j + h_list.count - 1) % h_list.count)->value;
            int32_t h_next = h_list.at((j + 1) % h_list.count)->value;
            if (is_degenerate_corner(merged, vertices, o, o_prev, o_next) ||
                is_degenerate_corner(merged, vertices, h, h_prev, h_next))
                continue;
            float length = distance3(vertices[h].position, vertices[o].position);
            if (length < best) {
                best = length;
                hole.bridge_outer = i;
                hole.bridge_hole = j;
                found = true;
            }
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
    bool rejected = false;
    for (int steps = 0; countdown > 0 && list.count > 0 && steps < EAR_LOOP_STEP_CAP; ++steps) {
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
            if (is_ear(vertices, list, normal, prev, cur, next, s)) {
                writer.write(prev, cur, next);
                list.remove_at(i);
                rejected = false;
                countdown = list.count;
                i = i - 1 < 0 ? list.count - 1 : i - 1;
            } else {
                ++i;
                countdown = list.count;
                rejected = true;
            }
        }
        if (i >= list.count) i = 0;
    }

    for (int32_t j = 1; j + 1 < list.count; ++j)
        writer.write(list.at(0)->value, list.at(j)->value, list.at(j + 1)->value);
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
