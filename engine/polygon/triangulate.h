// Triangulation of planar polygons with holes: holes are bridged into the
// outer contour, the result is cut into ears and what remains is fanned.
// Every test is made in 3D against planes built from the caller's normal;
// contours run clockwise seen from the normal's tip.
#pragma once

#include <cstdint>

#include "engine/core/index_list.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"
#include "engine/polygon/contour_list.h"

extern float g_tri_epsilon;       // 0.001: distance, length and margin threshold
extern float g_tri_fine_epsilon;  // 0.00001: touching and collinearity threshold

// How diagonal_crosses_contour counts a contact.
enum TriCrossingMode : uint8_t {
    TRI_STRICT = 0,    // only an interior crossing with margins
    TRI_TOUCHING = 1,  // a contact within the fine threshold counts
};
extern uint8_t g_tri_crossing_mode;
extern int16_t g_tri_group;

struct OutputTriangle {
    int32_t corner[3];
    int32_t user0;
    int32_t user1;
    int16_t group;
    uint8_t tag;
};

// Where the triangulator appends: the caller's arrays, their counters (which
// advance) and their capacities (writes past them are dropped).
struct TriangleSink {
    ObjectVertex* vertices;
    OutputTriangle* triangles;
    int32_t& vertex_count;
    int32_t& triangle_count;
    int32_t vertex_capacity;
    int32_t triangle_capacity;
};

// Consumes every contour of the list (left empty); group 0 on every triangle.
void triangulate_contours(const ObjectVertex* vertices, ContourList& contours, const Vec3& normal,
                          TriangleSink& out, int32_t user0, int32_t user1, uint8_t tag);
void triangulate_with_holes(const ObjectVertex* vertices, ContourList& contours, const Vec3& normal,
                            TriangleSink& out, int32_t user0, int32_t user1, uint8_t tag);
// Triangulates one closed list, consuming its vertices as ears are cut.
void triangulate_contour(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, TriangleSink& out,
                         int32_t user0, int32_t user1, uint8_t tag);

// Removes short edges, straight-on and turning-back vertices in place.
void simplify_contour(IndexList& list, const ObjectVertex* vertices);
// A corner that goes straight on or turns back on itself: the corners that
// simplify_contour removes.
bool is_straight_corner(const Vec3& previous, const Vec3& current, const Vec3& following);

bool any_vertex_beyond_plane(const ObjectVertex* vertices, IndexList& list, const Vec3& k, float d,
                             int32_t skip_a, int32_t skip_b);
bool diagonal_crosses_contour(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t a,
                              int32_t b);
bool triangle_contains_contour_vertex(const ObjectVertex* vertices, IndexList& list, const Vec3& normal, int32_t a,
                                      int32_t b, int32_t c);
int count_coincident_vertices(IndexList& list, const ObjectVertex* vertices, int32_t n);
bool is_degenerate_corner(IndexList& list, const ObjectVertex* vertices, int32_t n, int32_t a, int32_t b);
