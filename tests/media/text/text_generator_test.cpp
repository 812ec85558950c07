#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/mesh/object3d.h"
#include "media/text/text_generator.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Parts of a glyph mesh told apart by the layer colours the fixture sets.
struct GlyphCounts {
    int cap_vertices = 0;     // nV
    int cap_triangles = 0;    // nT
    int ring_vertices = 0;    // S
    int contours = 0;
};

// The front cap covers the outline's area: outer contours less their holes
// (ring A, told apart by the colour of layer 2, runs around every contour).
void expect_cap_covers_outline(const Object3D& mesh, int ch, float back_edge_red)
{
    auto ring = [&](const ObjectVertex& v) { return std::fabs(v.colour.x - back_edge_red) < 1e-6f; };
    double outline_area = 0, cap_area = 0;
    for (int i = 0; i + 1 < mesh.vertex_count; ++i) {
        const ObjectVertex &a = mesh.vertices[i], &b = mesh.vertices[i + 1];
        if (ring(a) && ring(b) && b.uv0.u != 0.0f)
            outline_area += 0.5 * (double(a.position.x) * b.position.z - double(b.position.x) * a.position.z);
    }
    for (int f = 0; f < mesh.face_count; ++f) {
        const ObjectFace& face = mesh.faces[f];
        const Vec3 &p = mesh.vertices[face.vertex[0]].position, &q = mesh.vertices[face.vertex[1]].position,
                   &r = mesh.vertices[face.vertex[2]].position;
        if (p.y <= 0 || p.y != q.y || q.y != r.y)
            continue;
        cap_area += 0.5 * std::fabs(double(q.x - p.x) * (r.z - p.z) - double(r.x - p.x) * (q.z - p.z));
    }
    EXPECT_NEAR(cap_area, std::fabs(outline_area), 2e-3 * std::fabs(outline_area)) << "character " << ch;
}

class TextGeneratorTest : public testing::Test {
protected:
    TextGenerator gen;

    void SetUp() override
    {
        if (!std::filesystem::exists(FONT)) GTEST_SKIP() << "DejaVu Sans is not installed";
        gen.init();
        for (int layer = 0; layer < 5; ++layer) gen.configure(layer, 1, uint32_t(10 * (layer + 1)));
        gen.configure(0, 0, 990);
        for (int layer = 1; layer < 5; ++layer) gen.configure(layer, 2, 991);
        ASSERT_EQ(gen.load_font(FONT), 0);
    }
    static bool is_layer(const ObjectVertex& v, int layer)
    {
        return std::fabs(v.colour.x - float(10 * (layer + 1)) / 255.0f) < 1e-6f;
    }
    GlyphCounts counts(const Object3D& mesh) const
    {
        GlyphCounts c;
        for (int i = 0; i < mesh.vertex_count; ++i) {
            const ObjectVertex& v = mesh.vertices[i];
            c.cap_vertices += is_layer(v, 0);
            c.ring_vertices += is_layer(v, 2);
            c.contours += is_layer(v, 2) && v.uv0.u == 0.0f;
        }
        for (int f = 0; f < mesh.face_count; ++f) c.cap_triangles += mesh.faces[f].texture == 990;
        return c;
    }
};

TEST_F(TextGeneratorTest, GlyphShapesGroupsAndHoles)
{
    gen.set_param(9, 1);
    struct Case {
        char ch;
        int contours;
        int triangles_minus_vertices;  // -2 per group, +2 per bridged hole; 99: not checked
    } cases[] = {{'O', 2, 0}, {'i', 2, -4}, {'L', 1, -2}, {'B', 3, 99}, {'8', 3, 99}, {'%', 5, 99}};
    for (const Case& k : cases) {
        const Object3D* mesh = gen.glyph_mesh(k.ch);
        ASSERT_NE(mesh, nullptr) << k.ch;
        GlyphCounts c = counts(*mesh);
        EXPECT_EQ(c.contours, k.contours) << k.ch;
        if (k.triangles_minus_vertices != 99) {
            EXPECT_EQ(c.cap_triangles - c.cap_vertices, k.triangles_minus_vertices) << k.ch;
        }
        expect_cap_covers_outline(*mesh, k.ch, 30 / 255.0f);
        int s = c.ring_vertices, cc = s - c.contours;
        EXPECT_EQ(mesh->vertex_count, 2 * c.cap_vertices + 4 * s) << k.ch;
        EXPECT_EQ(mesh->face_count, 2 * c.cap_triangles + 6 * cc) << k.ch;
        EXPECT_GT(gen.glyph_advance(k.ch), 0.2f) << k.ch;
        EXPECT_LT(gen.glyph_advance(k.ch), 1.0f) << k.ch;
    }
    // L is straight segments only: its six corners and nothing else.
    EXPECT_EQ(counts(*gen.glyph_mesh('L')).cap_vertices, 6);
    // A space advances and has no geometry.
    EXPECT_EQ(gen.glyph_mesh(' ')->vertex_count, 0);
    EXPECT_GT(gen.glyph_advance(' '), 0.2f);
}

TEST_F(TextGeneratorTest, LayersGiveTexturesMaterialsAndColours)
{
    gen.set_param(9, 1);
    gen.set_param(7, 120);
    const Object3D* mesh = gen.glyph_mesh('L');
    ASSERT_GT(mesh->face_count, 0);
    int front = 0;
    for (int f = 0; f < mesh->face_count; ++f) {
        const ObjectFace& face = mesh->faces[f];
        if (face.texture == 990) {
            EXPECT_EQ(face.material, 0);
            front++;
        } else {
            EXPECT_EQ(face.texture, 991);
            EXPECT_EQ(face.material, 1);
        }
    }
    EXPECT_EQ(front, 4);
    // Bevel rings B and C lie outside the outline by about half the bevel width.
    float a_min = 10, b_min = 10, b_y = 0, c_y = 0;
    for (int i = 0; i < mesh->vertex_count; ++i) {
        const ObjectVertex& v = mesh->vertices[i];
        if (is_layer(v, 2)) a_min = std::min(a_min, v.position.x);
        if (is_layer(v, 3)) {
            b_min = std::min(b_min, v.position.x);
            (v.uv0.v == 1.0f && v.position.y < 0.1f ? b_y : c_y) = v.position.y;
        }
    }
    EXPECT_NEAR(a_min - b_min, 0.06f, 0.001f);
    EXPECT_NEAR(b_y, 0.08f, 1e-6f);
    EXPECT_NEAR(c_y, 0.12f, 1e-6f);

    gen.configure(2, 1, 255);
    EXPECT_FLOAT_EQ(gen.layers[2].colour.x, 1.0f);
    EXPECT_FLOAT_EQ(gen.layers[2].colour.y, 0.0f);
    EXPECT_FLOAT_EQ(gen.layers[2].colour.w, 1.0f);
    gen.set_param(6, 100);
    EXPECT_FLOAT_EQ(gen.half_depth, 0.1f);
}

TEST_F(TextGeneratorTest, CachedGlyphsKeepTheirShapeUntilCleared)
{
    const Object3D* flat = gen.glyph_mesh('T');
    ASSERT_NE(flat, nullptr);
    GlyphCounts c = counts(*flat);
    EXPECT_EQ(flat->vertex_count, 2 * c.cap_vertices + 2 * c.ring_vertices);  // flat walls by default
    gen.set_param(6, 300);
    gen.set_param(9, 1);
    EXPECT_EQ(gen.glyph_mesh('T'), flat);
    float top = 0;
    for (int i = 0; i < flat->vertex_count; ++i) top = std::max(top, flat->vertices[i].position.y);
    EXPECT_FLOAT_EQ(top, 0.1f);
    gen.clear();
    EXPECT_EQ(gen.layers[0].texture, -1);  // layers reset
    const Object3D* rebuilt = gen.glyph_mesh('T');
    top = 0;
    for (int i = 0; i < rebuilt->vertex_count; ++i) top = std::max(top, rebuilt->vertices[i].position.y);
    EXPECT_NEAR(top, 0.3f * (2 - 0.8f), 1e-5f);  // ring C sits above the front cap
}

TEST_F(TextGeneratorTest, StringsAreCentredOnTheirVertexMean)
{
    gen.build_string("LT L");
    ASSERT_NE(gen.string_mesh, nullptr);
    const Object3D& mesh = *gen.string_mesh;
    EXPECT_EQ(mesh.vertex_count, 2 * gen.glyph_mesh('L')->vertex_count + gen.glyph_mesh('T')->vertex_count);
    Vec3 mean = mesh.centroid();
    EXPECT_NEAR(mean.x, 0.0f, 1e-4f);
    EXPECT_NEAR(mean.z, 0.0f, 1e-4f);
    // No renderer: the mesh only.
    EXPECT_EQ(gen.plain_container, nullptr);
    gen.build_string("   ");
    ASSERT_NE(gen.string_mesh, nullptr);
    EXPECT_EQ(gen.string_mesh->vertex_count, 0);
}

TEST(TextGeneratorFont, EveryGlyphOfTheFontBuildsAndAFontItCannotUseIsSaid)
{
    if (!std::filesystem::exists(FONT)) GTEST_SKIP() << "DejaVu Sans is not installed";
    TextGenerator gen;
    gen.init();
    gen.set_param(9, 1);
    gen.configure(2, 1, 30);
    ASSERT_EQ(gen.load_font(FONT), 0);
    // A spread of the font's glyphs (every one takes too long under the sanitizers).
    for (int ch = 33; ch < 256; ch += 5) {
        const Object3D* mesh = gen.glyph_mesh(ch);
        ASSERT_NE(mesh, nullptr) << ch;
        for (int f = 0; f < mesh->face_count; ++f)
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(mesh->faces[f].vertex[k], 0);
                ASSERT_LT(mesh->faces[f].vertex[k], mesh->vertex_count);
            }
        for (int i = 0; i < mesh->vertex_count; ++i) ASSERT_TRUE(std::isfinite(mesh->vertices[i].position.x)) << ch;
        expect_cap_covers_outline(*mesh, ch, 30 / 255.0f);
    }
    // A font missing, and one of a single 8-pixel size that cannot take the
    // generator's: each said, neither gives glyphs.
    ScratchFolder scratch;
    scratch.write("fixed.bdf", "STARTFONT 2.1\nFONT -misc-fixed-medium-r-normal--8-80-75-75-c-80-iso8859-1\n"
                               "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
                               "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR G\nENCODING 71\nSWIDTH 500 0\n"
                               "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n80\n8F\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n");
    const std::string fixed = scratch.path() + "/fixed.bdf";
    const struct {
        std::string path;
        const char* said;
    } fonts[] = {
        {"/no/such/font.ttf", "missing"},
        {fixed, "a font of fixed sizes only, none of them the size its texts take"},
    };
    for (const auto& font : fonts) {
        TextGenerator none;
        none.init();
        testing::internal::CaptureStderr();
        EXPECT_EQ(none.load_font(font.path.c_str()), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  font.path + ": " + font.said + ": the 3D texts made with it are left out\n");
        none.build_string("Game over");
        ASSERT_NE(none.string_mesh, nullptr);
        EXPECT_EQ(none.string_mesh->vertex_count, 0);
        EXPECT_EQ(none.glyph_advance('G'), 0.0f);
    }
}

}  // namespace
