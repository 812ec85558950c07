/*
 * Compares the area of a glyph's front-cap triangles with the area inside its FreeType outline,
 * both in em squared. open_measured_font() readies a generator, and measure_font() then builds
 * each mapped character, sums its cap with front_cap() and loads the glyph again for
 * outline_area(). The face's glyph slot is shared state: outline_area() measures whatever was
 * loaded last, so the load has to come right before it. The same step count must go to the builder
 * and to the outline walk, or the two areas are not comparable.
 */
#include "tools/glyph_caps/glyph_cap_measure.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/mesh/object3d.h"
#include "media/text/text_generator.h"

namespace {

// Outline units (26.6 at 128 pixels per em) in one em.
constexpr double UNITS_PER_EM = 64.0 * 128.0;

struct Point {
    double x, y;
};

// Twice the signed area swept by the outline as FreeType decomposes it.
struct AreaWalk {
    // Sum of cross products, one per edge. The square (0,0), (2,0), (2,2), (0,2) adds 0, 4, 4 and
    // 0, so 8 for an area of 4. A hole runs the other way round and subtracts itself.
    double twice = 0;
    Point pen{0, 0};
    int steps = 1;

    void line(Point to)
    {
        twice += pen.x * to.y - to.x * pen.y;
        pen = to;
    }
    static Point point(const FT_Vector* v) { return {double(v->x), double(v->y)}; }
    static AreaWalk& of(void* self) { return *static_cast<AreaWalk*>(self); }
    // Starts a contour without adding area. FreeType closes each contour back to its start itself,
    // so no closing edge is added here. Returning 0 tells it to go on.
    static int move_to(const FT_Vector* to, void* self)
    {
        of(self).pen = point(to);
        return 0;
    }
    static int line_to(const FT_Vector* to, void* self)
    {
        of(self).line(point(to));
        return 0;
    }
    static int conic_to(const FT_Vector* control, const FT_Vector* to, void* self)
    {
        AreaWalk& walk = of(self);
        // The start is copied because line() moves the pen on every pass, while all points of the
        // curve are worked out from the same start. The last pass has t = 1 and lands exactly on
        // the end point.
        Point s = walk.pen, c = point(control), e = point(to);
        for (int k = 1; k <= walk.steps; ++k) {
            double t = double(k) / walk.steps, u = 1 - t;
            walk.line({u * u * s.x + 2 * t * u * c.x + t * t * e.x, u * u * s.y + 2 * t * u * c.y + t * t * e.y});
        }
        return 0;
    }
    static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self)
    {
        AreaWalk& walk = of(self);
        Point s = walk.pen, a = point(c1), b = point(c2), e = point(to);
        for (int k = 1; k <= walk.steps; ++k) {
            double t = double(k) / walk.steps, u = 1 - t;
            walk.line({u * u * u * s.x + 3 * t * u * u * a.x + 3 * t * t * u * b.x + t * t * t * e.x,
                       u * u * u * s.y + 3 * t * u * u * a.y + 3 * t * t * u * b.y + t * t * t * e.y});
        }
        return 0;
    }
};

}  // namespace

double outline_area(const TextGenerator& gen, int steps)
{
    // A glyph slot that holds a bitmap has no outline to walk, so it gives 0 like a missing face.
    if (!gen.face || gen.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
    AreaWalk walk;
    // At least one step, because with none the curve loops would not run and the pen would stay
    // behind.
    walk.steps = std::max(1, steps);
    const FT_Outline_Funcs funcs{AreaWalk::move_to, AreaWalk::line_to, AreaWalk::conic_to, AreaWalk::cubic_to, 0, 0};
    if (FT_Outline_Decompose(&gen.face->glyph->outline, &funcs, &walk) != 0) return 0;
    // Outer contours turn one way in TrueType fonts and the other in PostScript ones, so the sign
    // of the sum is dropped.
    return std::fabs(walk.twice) / 2 / (UNITS_PER_EM * UNITS_PER_EM);
}

FrontCap front_cap(const Object3D& mesh, int front_mode)
{
    FrontCap cap;
    for (int f = 0; f < mesh.face_count; ++f) {
        const ObjectFace& face = mesh.faces[f];
        if (face.texture != front_mode) continue;
        const Vec3 &a = mesh.vertices[face.vertex[0]].position, &b = mesh.vertices[face.vertex[1]].position,
                   &c = mesh.vertices[face.vertex[2]].position;
        // Cap triangles run clockwise seen from the front (+y): negative here.
        double area = 0.5 * ((double(b.z) - a.z) * (double(c.x) - a.x) - (double(b.x) - a.x) * (double(c.z) - a.z));
        // Adds the size whichever way the triangle turns, so one folded over its neighbours shows
        // up as excess area and does not cancel out.
        cap.area += std::fabs(area);
        // Properly turned triangles are negative and leave this at 0. Slivers still raise it; only
        // the count below ignores them.
        cap.largest_flip = std::max(cap.largest_flip, area);
        if (area > CAP_SLIVER_AREA) ++cap.flipped;
    }
    return cap;
}

bool open_measured_font(TextGenerator& gen, const std::string& path)
{
    gen.init();
    gen.configure(0, 0, CAP_FRONT_MODE);
    return gen.load_font(path.c_str()) == 0;
}

std::vector<GlyphMeasure> measure_font(TextGenerator& gen, int first, int last, int steps)
{
    std::vector<GlyphMeasure> measures;
    if (!gen.face) return measures;
    for (int ch = first; ch <= last; ++ch) {
        FT_UInt index = FT_Get_Char_Index(gen.face, FT_ULong(ch));
        // Index 0 is the font's missing-glyph entry, so unmapped codes get no measure at all.
        if (index == 0) continue;
        gen.build_glyph(ch, float(steps), 0);
        GlyphMeasure m;
        m.ch = ch;
        // Without a mesh the cap stays at zero, which counts as empty when the outline has area.
        // ch indexes glyph_meshes directly, so the caller has to keep the range within it.
        if (gen.glyph_meshes[ch]) m.cap = front_cap(*gen.glyph_meshes[ch], CAP_FRONT_MODE);
        if (FT_Load_Glyph(gen.face, index, FT_LOAD_NO_BITMAP) == 0) m.outline = outline_area(gen, steps);
        measures.push_back(m);
    }
    return measures;
}
