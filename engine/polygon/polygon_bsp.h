// A partition tree of one closed planar contour that tells whether points of
// its plane lie inside it. The 3D text generator uses it to find which glyph
// contours nest inside which.
#pragma once

#include <cstdint>

#include "engine/core/index_list.h"
#include "engine/core/math3d.h"
#include "engine/mesh/object3d.h"

enum BspNodeKind : uint8_t {
    BSP_SPLIT = 1,
    BSP_INSIDE = 2,
    BSP_OUTSIDE = 3,
};

struct BspNode {
    uint8_t kind = BSP_OUTSIDE;
    float a = 0, b = 0, c = 0, d = 0;  // the splitting plane of a split node
    BspNode* front = nullptr;          // the positive side
    BspNode* back = nullptr;           // the side that is not positive

    static bool classify(const BspNode* node, float x, float y, float z);
    static void free(BspNode* node);
};

struct BspSegment {
    Vec3 start;
    Vec3 end;
    BspSegment* next = nullptr;
    BspSegment* previous = nullptr;
};

struct BspSegmentList {
    BspSegment* first = nullptr;
    BspSegment* last = nullptr;
    BspSegment* iterator = nullptr;
    int32_t count = 0;
    int32_t cursor_index = -1;

    BspSegmentList() = default;
    ~BspSegmentList();
    BspSegmentList(const BspSegmentList&) = delete;
    BspSegmentList& operator=(const BspSegmentList&) = delete;

    void append(const Vec3& start, const Vec3& end);
    void clear();
};

struct PolygonBsp {
    BspNode* root = nullptr;
    Vec3 normal;

    PolygonBsp() = default;
    ~PolygonBsp();
    PolygonBsp(const PolygonBsp&) = delete;
    PolygonBsp& operator=(const PolygonBsp&) = delete;

    void build(IndexList& contour, const ObjectVertex* vertices, const Vec3& contour_normal);
    void free();
};

BspNode* bsp_build_node(const PolygonBsp& tree, BspSegmentList& segments);

// The number of points of the list that lie inside the contour.
int contour_points_inside(IndexList& contour, const ObjectVertex* vertices, float nx, float ny, float nz,
                          IndexList& points);
// True when no point of the list lies inside the contour.
bool contour_excludes_points(IndexList& contour, const ObjectVertex* vertices, float nx, float ny, float nz,
                             IndexList& points);
