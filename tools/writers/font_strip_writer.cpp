#include "tools/writers/font_strip_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// One FreeType face, released on every path.
class Face {
public:
    explicit Face(const std::string& path)
    {
        if (FT_Init_FreeType(&library_) != 0) return;
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
    }
    ~Face()
    {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// One glyph's coverage, before colouring.
struct Coverage {
    int width = 0;
    std::vector<float> alpha;  // strip height x width
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Widens a coverage by `radius` columns each side and spreads it as a soft
// halo (`soft`) or a hard rim.
Coverage spread(const Coverage& c, int height, int radius, bool soft)
{
    Coverage out;
    out.width = c.width + 2 * radius;
    out.alpha.assign(size_t(out.width) * size_t(height), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x - radius + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= c.width || sy >= height) continue;
                    const float d = std::sqrt(float(dx * dx + dy * dy));
                    if (d > float(radius) + 0.5f) continue;
                    const float fall = soft ? 1.0f - d / (float(radius) + 1.0f) : 1.0f;
                    best = std::max(best, c.alpha[size_t(sy) * size_t(c.width) + size_t(sx)] * fall);
                }
            out.alpha[size_t(y) * size_t(out.width) + size_t(x)] = best;
        }
    return out;
}

// A stroke across the glyph's ink from its top right towards its bottom left,
// about a quarter of the ink's width thick: through a zero's counter, its
// ends on the oval's stroke, so that the zero keeps its outline.
void slash(Coverage& c, int height)
{
    int x0 = c.width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.alpha[size_t(y) * size_t(c.width) + size_t(x)] > 0.5f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < x0) return;
    const float cx = float(x0 + x1 + 1) / 2, cy = float(y0 + y1 + 1) / 2;
    const float hx = 0.72f * float(x1 + 1 - x0) / 2, hy = -0.72f * float(y1 + 1 - y0) / 2;
    const float half_thickness = 0.12f * float(x1 + 1 - x0);
    const float length2 = hx * hx + hy * hy;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // Distance from the pixel's centre to the stroke's middle line.
            const float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            const float t = std::clamp((px * hx + py * hy) / length2, -1.0f, 1.0f);
            const float d = std::hypot(px - t * hx, py - t * hy);
            float& a = c.alpha[size_t(y) * size_t(c.width) + size_t(x)];
            a = std::max(a, clamp01(half_thickness - d + 0.5f));
        }
}

}  // namespace

bool font_has_character(const std::string& font_path, char32_t code_point)
{
    Face face(font_path);
    return face.get() && FT_Get_Char_Index(face.get(), FT_ULong(code_point)) != 0;
}

bool font_strip_render(const std::string& font_path, const std::string& characters, const FontStripStyle& style,
                       FontStrip& strip, std::string& error)
{
    Face face(font_path);
    if (!face.get()) {
        error = font_path + ": not a font FreeType reads";
        return false;
    }
    FT_Face f = face.get();
    if (FT_Set_Pixel_Sizes(f, 0, FT_UInt(style.pixel_size)) != 0) {
        error = font_path + ": no size " + std::to_string(style.pixel_size);
        return false;
    }
    const int margin = std::max(style.outline, style.glow);
    const int ascender = int(f->size->metrics.ascender >> 6);
    const int descender = int(-(f->size->metrics.descender >> 6));
    const int height = ascender + descender + 2 * margin;
    const int baseline = margin + ascender;

    std::vector<Coverage> glyphs;
    strip.advances.clear();
    for (const char ch : characters) {
        const unsigned char code = static_cast<unsigned char>(ch);
        const FT_UInt index = FT_Get_Char_Index(f, code);
        if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            error = font_path + ": no glyph for character " + std::to_string(int(code));
            return false;
        }
        const FT_Bitmap& bitmap = f->glyph->bitmap;
        strip.advances.push_back(int(f->glyph->advance.x >> 6));
        // The glyph's box, with its rim or halo and the one column the game
        // adds after every glyph, spans its advance at least, so that narrow
        // signs keep their spacing; the ink sits at its bearing inside it.
        Coverage c;
        c.width = std::max({1, int(bitmap.width), strip.advances.back() - 2 * margin - 1});
        const int left = std::clamp(int(f->glyph->bitmap_left), 0, c.width - int(bitmap.width));
        c.alpha.assign(size_t(c.width) * size_t(height), 0.0f);
        const int top = baseline - f->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + int(row);
            if (y < 0 || y >= height) continue;
            for (unsigned col = 0; col < bitmap.width; ++col)
                c.alpha[size_t(y) * size_t(c.width) + size_t(left) + col] =
                    float(bitmap.buffer[int(row) * bitmap.pitch + int(col)]) / 255.0f;
        }
        if (style.slashed_zero && code == '0') slash(c, height);
        glyphs.push_back(std::move(c));
    }

    int width = style.gap;
    for (const Coverage& c : glyphs) width += c.width + 2 * margin + style.gap;
    strip.width = width;
    strip.height = height;
    strip.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    strip.glyph_columns.clear();

    int x0 = style.gap;
    for (const Coverage& c : glyphs) {
        const int box = c.width + 2 * margin;
        const Coverage rim = style.outline > 0 ? spread(c, height, style.outline, false) : Coverage{};
        const Coverage halo = style.glow > 0 ? spread(c, height, style.glow, true) : Coverage{};
        strip.glyph_columns.push_back(x0);
        for (int y = 0; y < height; ++y) {
            const float t = float(y) / float(std::max(1, height - 1));
            const StripColour body{style.top.r + (style.bottom.r - style.top.r) * t,
                                   style.top.g + (style.bottom.g - style.top.g) * t,
                                   style.top.b + (style.bottom.b - style.top.b) * t};
            for (int x = 0; x < box; ++x) {
                // The glyph's own coverage, shifted to the centre of the widened box.
                const int cx = x - margin;
                const float a_fill = (cx >= 0 && cx < c.width) ? c.alpha[size_t(y) * size_t(c.width) + size_t(cx)] : 0.0f;
                float a_rim = 0, a_glow = 0;
                if (style.outline > 0) {
                    const int rx = x - margin + style.outline;
                    if (rx >= 0 && rx < rim.width) a_rim = rim.alpha[size_t(y) * size_t(rim.width) + size_t(rx)];
                }
                if (style.glow > 0) {
                    const int gx = x - margin + style.glow;
                    if (gx >= 0 && gx < halo.width) a_glow = halo.alpha[size_t(y) * size_t(halo.width) + size_t(gx)] * 0.8f;
                }
                // Fill over rim over glow.
                float r = style.glow_colour.r * a_glow, g = style.glow_colour.g * a_glow, b = style.glow_colour.b * a_glow;
                float a = a_glow;
                r = r * (1 - a_rim);
                g = g * (1 - a_rim);
                b = b * (1 - a_rim);
                a = a_rim + a * (1 - a_rim);
                r = body.r * a_fill + r * (1 - a_fill);
                g = body.g * a_fill + g * (1 - a_fill);
                b = body.b * a_fill + b * (1 - a_fill);
                a = a_fill + a * (1 - a_fill);
                uint8_t* p = &strip.rgba[(size_t(y) * size_t(width) + size_t(x0 + x)) * 4];
                const float inv = a > 0 ? 1.0f / a : 0.0f;
                p[0] = uint8_t(std::lround(clamp01(r * inv) * 255));
                p[1] = uint8_t(std::lround(clamp01(g * inv) * 255));
                p[2] = uint8_t(std::lround(clamp01(b * inv) * 255));
                p[3] = uint8_t(std::lround(clamp01(a) * 255));
            }
        }
        // Every column of the glyph's box holds some alpha, so no cut splits it.
        for (int x = x0; x < x0 + box; ++x) {
            bool empty = true;
            for (int y = 0; y < height && empty; ++y) empty = strip.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0;
            if (empty) strip.rgba[(size_t(baseline) * size_t(width) + size_t(x)) * 4 + 3] = 1;
        }
        x0 += box + style.gap;
    }
    return true;
}
