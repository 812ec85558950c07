#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/mesh/object3d.h"
#include "engine/polygon/polygon_bsp.h"
#include "engine/polygon/triangulate.h"
#include "media/text/glyph_outline.h"
#include "media/text/text_generator.h"

namespace {

// Largest miter factor of a bevel corner; sharper corners are cut off there.
constexpr float MITER_MAX = 4.0f;
constexpr float MITER_EPSILON = 1e-6f;

// The outline vertices of one glyph and the contour being filled.
struct OutlineWalk {
    std::vector<ObjectVertex>& vertices;
    IndexList* contour = nullptr;
    float ex = 0, ey = 0;

    void emit(float x, float y)
    {
        if (int(vertices.size()) >= GLYPH_MAX_OUTLINE_VERTICES) return;
        ObjectVertex v;
        v.position.set((x / 64.0f - ex) / 128.0f, 0.0f, -(y / 64.0f - ey) / 128.0f);
        contour->append(int32_t(vertices.size()));
        vertices.push_back(v);
    }
};

std::vector<int32_t> list_values(IndexList& list)
{
    std::vector<int32_t> out;
    for (IndexNode* node = list.first; node && int(out.size()) < list.count; node = node->next)
        out.push_back(node->value);
    return out;
}

// Offset of a bevel ring vertex: outward from the filled area by half the
// bevel width times the corner's miter factor.
Vec3 bevel_offset(const Vec3& prev, const Vec3& cur, const Vec3& next, float width)
{
    Vec3 a = cur.sub(prev), b = next.sub(cur);
    a.y = b.y = 0.0f;
    a.normalize();
    b.normalize();
    float px = (a.z + b.z) / 2, pz = -(a.x + b.x) / 2;
    float len = std::sqrt(px * px + pz * pz);
    Vec3 out = cur;
    if (len < MITER_EPSILON) return out;
    float sx = a.x + b.x;
    float q = std::fabs(sx) < MITER_EPSILON ? 1.0f : std::sqrt(1.0f + ((a.z - b.z) / sx) * ((a.z - b.z) / sx));
    q = std::min(q, MITER_MAX);
    out.x += px * q * width / (2 * len);
    out.z += pz * q * width / (2 * len);
    return out;
}

}  // namespace

bool glyph_box_corner_within(const GlyphBox& a, const GlyphBox& b)
{
    auto between = [](float v, float lo, float hi) { return v > lo - 0.5f && v < hi + 0.5f; };
    return (between(a.xmin, b.xmin, b.xmax) || between(a.xmax, b.xmin, b.xmax)) &&
           (between(a.zmin, b.zmin, b.zmax) || between(a.zmax, b.zmin, b.zmax));
}

bool glyph_boxes_touch(const GlyphBox& a, const GlyphBox& b)
{
    return glyph_box_corner_within(a, b) || glyph_box_corner_within(b, a);
}

void TextGenerator::build_glyph(int ch, float steps, int flags)
{
    ch &= 0xFF;
    if (glyph_meshes[ch]) {
        glyph_meshes[ch]->destroy();
        delete glyph_meshes[ch];
        glyph_meshes[ch] = nullptr;
    }
    std::vector<ObjectVertex> outline;
    outline.reserve(1024);
    std::vector<std::unique_ptr<IndexList>> contours;
    FT_Face ft = face;
    if (ft && FT_Load_Glyph(ft, FT_Get_Char_Index(ft, FT_ULong(ch)), FT_LOAD_NO_BITMAP) == 0 &&
        ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_GlyphSlot slot = ft->glyph;
        const FT_Outline& o = slot->outline;
        advances[ch] = float(slot->metrics.horiAdvance) * 0.0001220703125f;
        float xmin = 100000.0f, ymax = -100000.0f;
        for (int i = 0; i < o.n_points; ++i) {
            xmin = std::min(xmin, float(o.points[i].x));
            ymax = std::max(ymax, float(o.points[i].y));
        }
        OutlineWalk walk{outline};
        walk.ex = xmin / 64.0f - std::floor(float(slot->metrics.horiBearingX) / 64.0f);
        walk.ey = ymax / 64.0f - std::floor(float(slot->metrics.horiBearingY) / 64.0f);
        int start = 0;
        for (int c = 0; c < o.n_contours && c < GLYPH_MAX_CONTOURS; ++c) {
            int end = o.contours[c];
            if (end < start || end >= o.n_points) break;
            std::vector<OutlinePoint> points;
            for (int i = start; i <= end; ++i)
                points.push_back({float(o.points[i].x), float(o.points[i].y), (o.tags[i] & 1) != 0});
            contours.push_back(std::make_unique<IndexList>());
            walk.contour = contours.back().get();
            for (const OutlinePoint& v : flatten_contour(points, steps)) walk.emit(v.x, v.y);
            start = end + 1;
        }
    }

    // Simplify; contours left with fewer than three vertices have no area
    // and no side wall.
    const int nc = int(contours.size());
    std::vector<GlyphBox> boxes(static_cast<size_t>(nc));
    std::vector<int> group(size_t(nc), 0);
    for (int c = 0; c < nc; ++c) {
        simplify_contour(*contours[c], outline.data());
        if (contours[c]->count < 3) {
            group[c] = -1;
            continue;
        }
        GlyphBox box{1000000.0f, 1000000.0f, -1000000.0f, -1000000.0f};
        for (int32_t v : list_values(*contours[c])) {
            const Vec3& p = outline[v].position;
            box = {std::min(box.xmin, p.x), std::min(box.zmin, p.z), std::max(box.xmax, p.x), std::max(box.zmax, p.z)};
        }
        boxes[c] = box;
    }

    // Groups: each outer contour (the winding of the largest one) with its
    // holes. A hole belongs to the outer contour that holds most of its
    // points, the smallest of those that hold as many: the innermost one, so
    // that the hole of an island inside another hole (the bowl of the R in a
    // registered sign) is the island's. Inside tests against a hole's
    // reversed winding say nothing, so only outer contours hold holes; an
    // outer contour touching another (the bar of a per cent sign) or an
    // island in a hole is a shape of its own, and so is a hole that no outer
    // contour holds.
    std::vector<double> area(static_cast<size_t>(nc), 0.0);
    int largest = -1;
    for (int c = 0; c < nc; ++c) {
        if (group[c] < 0) continue;
        std::vector<int32_t> ring = list_values(*contours[c]);
        for (size_t i = 0; i < ring.size(); ++i) {
            const Vec3& a = outline[ring[i]].position;
            const Vec3& b = outline[ring[(i + 1) % ring.size()]].position;
            area[c] += double(a.x) * b.z - double(b.x) * a.z;
        }
        if (largest < 0 || std::fabs(area[c]) > std::fabs(area[largest])) largest = c;
    }
    auto is_outer = [&](int c) { return largest >= 0 && group[c] == 0 && area[c] * area[largest] > 0; };
    auto is_hole = [&](int c) { return largest >= 0 && group[c] == 0 && area[c] * area[largest] < 0; };
    std::vector<int> holder(size_t(nc), -1);
    for (int m = 0; m < nc; ++m) {
        if (!is_hole(m)) continue;
        int most = 0;
        for (int j = 0; j < nc; ++j) {
            if (!is_outer(j) || !glyph_boxes_touch(boxes[j], boxes[m])) continue;
            int inside = contour_points_inside(*contours[j], outline.data(), 0, 1, 0, *contours[m]);
            if (inside > most || (inside == most && inside > 0 && std::fabs(area[j]) < std::fabs(area[holder[m]]))) {
                most = inside;
                holder[m] = j;
            }
        }
    }
    int id = 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < nc; ++k) {
            if (!(pass == 0 ? is_outer(k) : is_hole(k) && holder[k] < 0)) continue;
            group[k] = id;
            for (int m = 0; m < nc; ++m)
                if (holder[m] == k) group[m] = id;
            id++;
        }
    }

    // The triangulator outputs at most one cap vertex per outline vertex and,
    // per group, two triangles fewer than its contours' vertices and two
    // bridge repeats per hole: room for that, within the build's capacities.
    const int cap_room = std::min(GLYPH_MAX_CAP_VERTICES, int(outline.size()));
    const int triangle_room = std::min(GLYPH_MAX_TRIANGLES, int(outline.size()) + 2 * nc);
    std::vector<ObjectVertex> cap(static_cast<size_t>(cap_room));
    std::vector<OutputTriangle> triangles(static_cast<size_t>(triangle_room));
    int32_t nv = 0, nt = 0;
    TriangleSink sink{cap.data(), triangles.data(), nv, nt, cap_room, triangle_room};
    Vec3 up;
    up.set(0, 1, 0);
    for (int g = 1; g < id; ++g) {
        ContourList list;
        for (int c = 0; c < nc; ++c) {
            if (group[c] != g) continue;
            Contour* copy = new Contour;
            copy->vertices.copy_from(*contours[c]);
            list.append(copy);
        }
        triangulate_contours(outline.data(), list, up, sink, 0, 0, 0);
    }



    // Rings: every contour with an area, in order, closed by a repeat of its first vertex.
    std::vector<std::vector<int32_t>> rings;
    int32_t s_total = 0, c_total = 0;
    for (int c = 0; c < nc; ++c) {
        if (group[c] < 0) continue;
        rings.push_back(list_values(*contours[c]));
        s_total += int32_t(rings.back().size()) + 1;
        c_total += int32_t(rings.back().size());
    }

    const bool bevel = (flags & GLYPH_FLAG_BEVELLED) != 0;
    const int ring_count = bevel ? 4 : 2;
    const int band_count = bevel ? 3 : 1;
    auto* mesh = new Object3D;
    mesh->allocate(2 * nv + ring_count * s_total, 2 * nt + 2 * band_count * c_total);
    if (mesh->vertex_count != 2 * nv + ring_count * s_total) {
        mesh->allocate(0, 0);
        glyph_meshes[ch] = mesh;
        return;
    }

    float cxmin = 1e9f, cxmax = -1e9f, czmin = 1e9f, czmax = -1e9f;
    for (int i = 0; i < nv; ++i) {
        cxmin = std::min(cxmin, cap[i].position.x);
        cxmax = std::max(cxmax, cap[i].position.x);
        czmin = std::min(czmin, cap[i].position.z);
        czmax = std::max(czmax, cap[i].position.z);
    }
    const float sx = cxmax > cxmin ? cxmax - cxmin : 1.0f, sz = czmax > czmin ? czmax - czmin : 1.0f;
    const float h = half_depth;
    for (int i = 0; i < nv; ++i) {
        for (int side = 0; side < 2; ++side) {
            ObjectVertex& v = mesh->vertices[side * nv + i];
            v.position.set(cap[i].position.x, side ? -h : h, cap[i].position.z);
            v.colour = layers[side].colour;
            v.uv0.set((cap[i].position.x - cxmin) / sx, (cap[i].position.z - czmin) / sz);
        }
    }
    // Ring r of the rings A, (B, C,) D: height, layer of its colour, v coordinate.
    struct RingKind {
        float y;
        int layer;
        float v;
        bool offset;
    };
    const RingKind bevel_rings[4] = {{-h, 2, 0, false},
                                     {bevel_height * h, 3, 1, true},
                                     {(2 - bevel_height) * h, 3, 1, true},
                                     {h, 4, 0, false}};
    const RingKind flat_rings[2] = {{-h, 2, 0, false}, {h, 4, 1, false}};
    const RingKind* kinds = bevel ? bevel_rings : flat_rings;
    for (int r = 0; r < ring_count; ++r) {
        int32_t at = 2 * nv + r * s_total;
        for (const std::vector<int32_t>& ring : rings) {
            const int m = int(ring.size());
            for (int k = 0; k <= m; ++k, ++at) {
                const Vec3& cur = outline[ring[k % m]].position;
                Vec3 p = kinds[r].offset ? bevel_offset(outline[ring[(m + k - 1) % m]].position, cur,
                                                        outline[ring[(k + 1) % m]].position, bevel_width)
                                         : cur;
                ObjectVertex& v = mesh->vertices[at];
                v.position.set(p.x, kinds[r].y, p.z);
                v.colour = layers[kinds[r].layer].colour;
                v.uv0.set(float(k) * side_repeat / float(m), kinds[r].v);
            }
        }
    }

    int32_t f = 0;
    auto face_of = [&](int32_t a, int32_t b, int32_t c, int layer) {
        ObjectFace& face_record = mesh->faces[f++];
        face_record.vertex[0] = a;
        face_record.vertex[1] = b;
        face_record.vertex[2] = c;
        for (int k = 0; k < 3; ++k) face_record.uv[k] = mesh->vertices[face_record.vertex[k]].uv0;
        const TextLayer& l = layers[layer];
        face_record.texture = int16_t(l.texture >= 0 ? l.texture : l.mode);
        face_record.material = l.texture >= 0 ? 1 : 0;
    };
    for (int t = 0; t < nt; ++t) face_of(triangles[t].corner[0], triangles[t].corner[1], triangles[t].corner[2], 0);
    for (int t = 0; t < nt; ++t)
        face_of(triangles[t].corner[0] + nv, triangles[t].corner[2] + nv, triangles[t].corner[1] + nv, 1);
    const int band_layers[3] = {3, 4, 4};
    for (int band = 0; band < band_count; ++band) {
        int32_t ring_start = 2 * nv + band * s_total;
        // The flat form joins ring A straight to ring D, the next ring.
        for (const std::vector<int32_t>& ring : rings) {
            const int m = int(ring.size());
            for (int k = 0; k < m; ++k) {
                int32_t b = ring_start + k;
                face_of(b, b + 1, b + s_total + 1, band_layers[band]);
                face_of(b, b + s_total + 1, b + s_total, band_layers[band]);
            }
            ring_start += m + 1;
        }
    }
    mesh->link_faces();
    mesh->compute_welded_normals(-1);
    for (int i = 0; i < mesh->face_count; ++i) mesh->faces[i].group = 0;
    glyph_meshes[ch] = mesh;
}
