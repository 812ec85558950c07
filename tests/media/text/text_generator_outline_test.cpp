// Every glyph of real fonts: the front cap covers the outline FreeType gives
// for the glyph, and no cap triangle is turned over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/mesh/object3d.h"
#include "media/text/text_generator.h"

namespace {

const std::string FONT_DIR = "/usr/share/fonts/truetype/dejavu/";
// Outline units (26.6 at the generator's 128 pixels per em) in one em.
constexpr double UNITS_PER_EM = 64.0 * 128.0;
// Curve steps of the caps compared, and segments of each curve of the outline.
constexpr float CAP_CURVE_STEPS = 6.0f;
constexpr int OUTLINE_CURVE_SEGMENTS = 64;
// A cap triangle turned over by less than this (in em squared, a sixth of a
// pixel at 128 pixels per em) is a rounding sliver of nearly straight
// vertices, not a fault of the triangulation.
constexpr double SLIVER_AREA = 1e-5;
constexpr int FRONT_CAP_MODE = 990;

using Point = std::pair<double, double>;

double cross(Point a, Point b) { return a.first * b.second - b.first * a.second; }

// Twice the signed area of the outline, each curve cut into many segments.
struct OutlineArea {
    double twice = 0;
    Point pen;

    void line(Point to)
    {
        twice += cross(pen, to);
        pen = to;
    }
    static Point point(const FT_Vector* v) { return {double(v->x), double(v->y)}; }
    static int move_to(const FT_Vector* to, void* self)
    {
        static_cast<OutlineArea*>(self)->pen = point(to);
        return 0;
    }
    static int line_to(const FT_Vector* to, void* self)
    {
        static_cast<OutlineArea*>(self)->line(point(to));
        return 0;
    }
    static int conic_to(const FT_Vector* control, const FT_Vector* to, void* self)
    {
        auto* area = static_cast<OutlineArea*>(self);
        Point s = area->pen, c = point(control), e = point(to);
        for (int k = 1; k <= OUTLINE_CURVE_SEGMENTS; ++k) {
            double t = double(k) / OUTLINE_CURVE_SEGMENTS, u = 1 - t;
            area->line({u * u * s.first + 2 * t * u * c.first + t * t * e.first,
                        u * u * s.second + 2 * t * u * c.second + t * t * e.second});
        }
        return 0;
    }
    static int cubic_to(const FT_Vector*, const FT_Vector*, const FT_Vector* to, void* self)
    {
        return line_to(to, self);  // TrueType outlines have none
    }
};

// The glyph walk draws the curves whose control point is a contour's first
// or second point as two straight lines through that control point: twice
// the area that adds for a curve (start, control, end) is a third of twice
// the triangle's.
double control_point_curves_excess(const FT_Outline& outline)
{
    double twice = 0;
    int start = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int n = outline.contours[c] - start + 1;
        auto at = [&](int k) { return OutlineArea::point(&outline.points[start + (k + n) % n]); };
        auto on = [&](int k) { return (outline.tags[start + (k + n) % n] & 1) != 0; };
        auto middle = [](Point a, Point b) { return Point{(a.first + b.first) / 2, (a.second + b.second) / 2}; };
        for (int k = 0; k < 2 && n >= 3; ++k) {
            if (on(k)) continue;
            Point control = at(k);
            Point s = on(k - 1) ? at(k - 1) : middle(at(k - 1), control);
            Point e = on(k + 1) ? at(k + 1) : middle(control, at(k + 1));
            twice += (cross(s, control) + cross(control, e) - cross(s, e)) / 3;
        }
        start = outline.contours[c] + 1;
    }
    return twice;
}

double outline_area(FT_Face face, int ch)
{
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(ch)), FT_LOAD_NO_BITMAP) != 0) return 0;
    OutlineArea area;
    FT_Outline_Funcs walk{OutlineArea::move_to, OutlineArea::line_to, OutlineArea::conic_to, OutlineArea::cubic_to,
                          0, 0};
    FT_Outline_Decompose(&face->glyph->outline, &walk, &area);
    return std::fabs(area.twice + control_point_curves_excess(face->glyph->outline)) / 2 /
           (UNITS_PER_EM * UNITS_PER_EM);
}

struct FrontCap {
    double area = 0;            // of every triangle, whichever way it turns
    double largest_flip = 0;    // the largest triangle turned over
};

FrontCap front_cap(const Object3D& mesh)
{
    FrontCap cap;
    for (int f = 0; f < mesh.face_count; ++f) {
        const ObjectFace& face = mesh.faces[f];
        if (face.texture != FRONT_CAP_MODE) continue;
        const Vec3 &a = mesh.vertices[face.vertex[0]].position, &b = mesh.vertices[face.vertex[1]].position,
                   &c = mesh.vertices[face.vertex[2]].position;
        // Cap triangles run clockwise seen from the front (+y): negative here.
        double area = 0.5 * (double(b.z - a.z) * (c.x - a.x) - double(b.x - a.x) * (c.z - a.z));
        cap.area += std::fabs(area);
        cap.largest_flip = std::max(cap.largest_flip, area);
    }
    return cap;
}

class FontOutlineTest : public testing::TestWithParam<const char*> {};

TEST_P(FontOutlineTest, EveryFrontCapCoversItsOutlineWithNoTriangleTurnedOver)
{
    const std::string font = FONT_DIR + GetParam();
    if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed";
    TextGenerator gen;
    gen.init();
    gen.configure(0, 0, FRONT_CAP_MODE);
    for (int layer = 1; layer < 5; ++layer) gen.configure(layer, 2, 991);
    ASSERT_EQ(gen.load_font(font.c_str()), 0);
    for (int ch = 33; ch < 256; ++ch) {
        // The caps as the game builds them turn no triangle over either.
        gen.build_glyph(ch, 2.0f, 0);
        EXPECT_LT(front_cap(*gen.glyph_meshes[ch]).largest_flip, SLIVER_AREA) << "character " << ch;

        gen.build_glyph(ch, CAP_CURVE_STEPS, 0);
        FrontCap cap = front_cap(*gen.glyph_meshes[ch]);
        double outline = outline_area(gen.face, ch);
        EXPECT_NEAR(cap.area, outline, 0.01 * outline) << "character " << ch;
        EXPECT_LT(cap.largest_flip, SLIVER_AREA) << "character " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, FontOutlineTest,
                         testing::Values("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf"),
                         [](const testing::TestParamInfo<const char*>& font) {
                             std::string name = font.param;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
