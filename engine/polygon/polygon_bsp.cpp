#include "engine/polygon/polygon_bsp.h"

#include <cmath>

#include "engine/polygon/plane_math.h"

namespace {

// Ends this close to a splitting plane count as lying on it. It only absorbs
// rounding: a segment that truly lies in front goes to the front however
// near, since the far side of a thin stem can lie within a hundredth of an em
// of its near side, and taking it to the back would read the stem, and every
// point beyond it, as outside.
const float SPLIT_TOLERANCE = 0.00001f;

BspNode* new_leaf(uint8_t kind)
{
    BspNode* leaf = new BspNode;
    leaf->kind = kind;
    return leaf;
}

}  // namespace

bool BspNode::classify(const BspNode* node, float x, float y, float z)
{
    while (node && node->kind == BSP_SPLIT)
        node = node->a * x + node->b * y + node->c * z + node->d > 0.0f ? node->front : node->back;
    return node && node->kind == BSP_INSIDE;
}

void BspNode::free(BspNode* node)
{
    if (!node) return;
    if (node->kind == BSP_SPLIT) {
        free(node->front);
        free(node->back);
    }
    delete node;
}

BspSegmentList::~BspSegmentList() { clear(); }

void BspSegmentList::append(const Vec3& start, const Vec3& end)
{
    BspSegment* segment = new BspSegment;
    segment->start = start;
    segment->end = end;
    segment->previous = last;
    if (last)
        last->next = segment;
    else
        first = segment;
    last = segment;
    ++count;
    cursor_index = -1;
}

void BspSegmentList::clear()
{
    while (first) {
        BspSegment* next = first->next;
        delete first;
        first = next;
    }
    last = iterator = nullptr;
    count = 0;
    cursor_index = -1;
}

BspNode* bsp_build_node(const PolygonBsp& tree, BspSegmentList& segments)
{
    if (!segments.first) return nullptr;
    BspNode* node = new BspNode;
    node->kind = BSP_SPLIT;
    const BspSegment* splitter = segments.first;
    Vec3 plane = edge_plane_normal(tree.normal, splitter->start, splitter->end);
    node->a = plane.x;
    node->b = plane.y;
    node->c = plane.z;
    node->d = -dot3(plane, splitter->start);
    if (segments.count == 1) {
        node->front = new_leaf(BSP_OUTSIDE);
        node->back = new_leaf(BSP_INSIDE);
        return node;
    }

    BspSegmentList front, back;
    for (const BspSegment* s = splitter->next; s; s = s->next) {
        float d0 = dot3(plane, s->start) + node->d;
        float d1 = dot3(plane, s->end) + node->d;
        bool front0 = d0 > SPLIT_TOLERANCE, front1 = d1 > SPLIT_TOLERANCE;
        if (!front0 && !front1) {
            back.append(s->start, s->end);
        } else if ((front0 || std::fabs(d0) < SPLIT_TOLERANCE) && (front1 || std::fabs(d1) < SPLIT_TOLERANCE)) {
            front.append(s->start, s->end);
        } else {
            Vec3 step;
            step.set_scaled(-d0 / (d1 - d0), s->end.sub(s->start));
            Vec3 middle = s->start.add(step);
            if (d0 < SPLIT_TOLERANCE) {
                back.append(s->start, middle);
                front.append(middle, s->end);
            } else {
                back.append(middle, s->end);
                front.append(s->start, middle);
            }
        }
    }
    node->front = front.first ? bsp_build_node(tree, front) : new_leaf(BSP_OUTSIDE);
    node->back = back.first ? bsp_build_node(tree, back) : new_leaf(BSP_INSIDE);
    return node;
}

PolygonBsp::~PolygonBsp() { free(); }

void PolygonBsp::build(IndexList& contour, const ObjectVertex* vertices, const Vec3& contour_normal)
{
    free();
    normal = contour_normal;
    BspSegmentList segments;
    for (int32_t i = 0; i < contour.count; ++i)
        segments.append(vertices[contour.at(i)->value].position,
                        vertices[contour.at((i + 1) % contour.count)->value].position);
    root = bsp_build_node(*this, segments);
}

void PolygonBsp::free()
{
    BspNode::free(root);
    root = nullptr;
}

int contour_points_inside(IndexList& contour, const ObjectVertex* vertices, float nx, float ny, float nz,
                          IndexList& points)
{
    PolygonBsp tree;
    tree.build(contour, vertices, Vec3{nx, ny, nz});
    int inside = 0;
    for (points.iterator = points.first; points.iterator; points.iterator = points.iterator->next) {
        const Vec3& p = vertices[points.iterator->value].position;
        inside += BspNode::classify(tree.root, p.x, p.y, p.z);
    }
    return inside;
}

bool contour_excludes_points(IndexList& contour, const ObjectVertex* vertices, float nx, float ny, float nz,
                             IndexList& points)
{
    return contour_points_inside(contour, vertices, nx, ny, nz, points) == 0;
}
