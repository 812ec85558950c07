// The geometric tests of the triangulator and its contour simplification.
#include <cmath>

#include "engine/polygon/plane_math.h"
#include "engine/polygon/triangulate.h"

// Answers the yes-or-no questions asked while a contour is cut into ears, and cleans contours
// beforehand. Most tests measure signed distances to planes standing on an edge, where a negative
// distance is the inner side. Vertices are handled as indices into the caller's array, so one
// position can occur in a list under several indices, and some tests therefore compare positions
// as well. The thresholds and the crossing mode are globals shared by these tests, so changing one
// shifts several answers together. Only simplify_contour alters a list; the others just read it.
float g_tri_epsilon = 0.001f;
float g_tri_fine_epsilon = 0.00001f;
uint8_t g_tri_crossing_mode = TRI_TOUCHING;

namespace {

const Vec3& position(const ObjectVertex* vertices, int32_t n) { return vertices[n].position; }

// Both ends are included. A NaN fails the comparisons, so a 0/0 from parallel edges counts as no
// crossing.
bool within(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

// Only the fine threshold counts as lying on the plane: the ear loop fans a
// contour whose edges all pass this test, and a vertex let through here
// would make a flipped triangle of the fan.
bool any_vertex_beyond_plane(const ObjectVertex* vertices, IndexList& list, const Vec3& k, float d,
                             int32_t skip_a, int32_t skip_b)
{
    for (IndexNode* node = list.first; node; node = node->next) {
        // The ends of the edge that the plane stands on are skipped, because rounding could put
        // them just beyond it.
        if (node->value == skip_a || node->value == skip_b) continue;
        if (dot3(k, position(vertices, node->value)) + d > g_tri_fine_epsilon) return true;
    }
    return false;
}

bool diagonal_crosses_contour(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t a,
                              int32_t b)
{
    const Vec3& A = position(vertices, a);
    const Vec3& B = position(vertices, b);
    // The plane through A and B splits the contour's vertices into two sides. An edge PQ can meet
    // the diagonal only where its distance to this plane passes zero.
    Vec3 m = edge_plane_normal(normal, A, B);
    float w = -dot3(m, B);
    Vec3 D = unit(B.sub(A));
    const float fine = g_tri_fine_epsilon;
    int32_t count = list.count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = list.at(i)->value;
        int32_t q = list.at((i + 1) % count)->value;
        // Edges that share an end with the diagonal meet it there by construction and would be
        // reported in touching mode.
        if (p == a || p == b || q == a || q == b) continue;
        const Vec3& P = position(vertices, p);
        const Vec3& Q = position(vertices, q);
        float sP = dot3(m, P) + w;
        float sQ = dot3(m, Q) + w;
        // An edge this short has no dependable direction to build a plane from.
        if (distance3(Q, P) <= g_tri_epsilon) continue;
        Vec3 E = unit(Q.sub(P));
        Vec3 k = edge_plane_normal(normal, P, Q);
        float offset = -dot3(k, Q);
        float sA = dot3(k, A) + offset;
        float sB = dot3(k, B) + offset;
        // Fraction of the way from P to Q at which the diagonal's plane is met: distances of -1
        // and 3 give 1 / 4 = 0.25. The value u is the same for A to B against the edge's plane.
        float t = -sP / (sQ - sP);
        float u = -sA / (sB - sA);
        if (g_tri_crossing_mode == TRI_TOUCHING) {
            // A cosine of 0.999 is about 2.6 degrees. Closer to parallel than that, the divisors
            // of t and u approach zero, so the other branch measures along the diagonal instead.
            if (std::fabs(dot3(D, E)) < 0.999f) {
                if (within(t, -fine, 1.0f + fine) && within(u, -fine, 1.0f + fine)) return true;
            } else {
                float dp = dot3(D, P) - dot3(D, B);
                float dq = dot3(D, Q) - dot3(D, B);
                // Picks the point on the line PQ that is level with B along D. The contact counts
                // when that point lies within the threshold of B.
                float along = -dp / (dq - dp);
                Vec3 step;
                step.set_scaled(along, Q.sub(P));
                if (distance3(P.add(step), B) < g_tri_epsilon) return true;
            }
        } else if (sP * sQ < 0.0f && within(t, g_tri_epsilon, 1.0f - g_tri_epsilon) && sA * sB < 0.0f &&
                   within(u, g_tri_epsilon, 1.0f - g_tri_epsilon)) {
            return true;
        }
    }
    return false;
}

bool triangle_contains_contour_vertex(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t a,
                                      int32_t b, int32_t c)
{
    // A repeated corner or a very short side spans no area, and its edge plane would be
    // meaningless.
    if (a == b || b == c || a == c) return false;
    const Vec3& A = position(vertices, a);
    const Vec3& B = position(vertices, b);
    const Vec3& C = position(vertices, c);
    if (distance3(B, A) <= g_tri_epsilon || distance3(C, B) <= g_tri_epsilon || distance3(A, C) <= g_tri_epsilon)
        return false;
    const Vec3 planes[3] = {edge_plane_normal(normal, A, B), edge_plane_normal(normal, B, C),
                            edge_plane_normal(normal, C, A)};
    const float offsets[3] = {-dot3(planes[0], A), -dot3(planes[1], B), -dot3(planes[2], C)};
    // A vertex is inside when it lies inside all three edges by more than
    // the fine threshold: the two edges along the contour may be diagonals
    // of ears cut before, and a vertex (of a hole, say) lying just inside
    // one of them must still stop the ear.
    for (IndexNode* node = list.first; node; node = node->next) {
        int32_t n = node->value;
        if (n == a || n == b || n == c) continue;
        const Vec3& X = position(vertices, n);
        // Another index at a corner's position, or almost there, must not block the ear.
        if (distance3(X, A) <= g_tri_epsilon || distance3(X, B) <= g_tri_epsilon || distance3(X, C) <= g_tri_epsilon)
            continue;
        bool inside = true;
        for (int e = 0; e < 3 && inside; ++e) inside = dot3(planes[e], X) + offsets[e] <= -g_tri_fine_epsilon;
        if (inside) return true;
    }
    return false;
}

// A vertex finds itself, so a lone one gives 1, and the vertex at the start of the list gives 2
// because of the closing visit.
int count_coincident_vertices(IndexList& list, const ObjectVertex* vertices, int32_t n)
{
    if (!list.first) return 0;
    const Vec3& target = position(vertices, n);
    int count = 0;
    for (IndexNode* node = list.first; node; node = node->next)
        if (distance3(position(vertices, node->value), target) < g_tri_epsilon) ++count;
    // The walk closes the contour: the first vertex is visited once more.
    if (distance3(position(vertices, list.first->value), target) < g_tri_epsilon) ++count;
    return count;
}

bool is_degenerate_corner(IndexList& list, const ObjectVertex* vertices, int32_t n, int32_t a, int32_t b)
{
    if (count_coincident_vertices(list, vertices, n) >= 2) return true;
    const Vec3& N = position(vertices, n);
    // Both neighbours lie in nearly the same direction, which makes a spike. A straight corner
    // gives about -1 here and does not count.
    return dot3(unit(position(vertices, a).sub(N)), unit(position(vertices, b).sub(N))) > 0.999f;
}

bool is_straight_corner(const Vec3& previous, const Vec3& current, const Vec3& following)
{
    Vec3 a = current.sub(previous);
    Vec3 b = following.sub(current);
    // The lengths must be read before the vectors are normalized. Longer edges tighten the limit:
    // a total length of 1 requires a cosine above 0.99999, a total of 10 one above 0.999999.
    float s = 1.0f / (b.length() + a.length());
    a.normalize();
    b.normalize();
    return std::fabs(dot3(a, b)) > 1.0f - g_tri_fine_epsilon * s;
}

void simplify_contour(IndexList& list, const ObjectVertex* vertices)
{
    int32_t i = 0;
    while (i < list.count) {
        int32_t count = list.count;
        const Vec3& previous = position(vertices, list.at((i + count - 1) % count)->value);
        const Vec3& following = position(vertices, list.at((i + 1) % count)->value);
        const Vec3& current = position(vertices, list.at(i)->value);
        if (distance3(following, current) < g_tri_epsilon || is_straight_corner(previous, current, following)) {
            // The index stays, since the next vertex has moved into this place and has a new
            // predecessor. A single remaining vertex is at distance zero from itself and is
            // removed too, so callers must expect an empty list.
            list.remove_at(i);
            continue;
        }
        ++i;
    }
}
