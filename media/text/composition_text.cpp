#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "media/text/composition_draw.h"

namespace {

// Largest side and area of a text raster; larger texts are not drawn.
constexpr int COVERAGE_MAX_SIDE = 16384;
constexpr long COVERAGE_MAX_AREA = 1L << 25;
constexpr int OUTLINE_PASSES_MAX = 32;

FT_Pos floor64(FT_Pos v) { return v & ~FT_Pos(63); }
FT_Pos ceil64(FT_Pos v) { return (v + 63) & ~FT_Pos(63); }

// Code points of the text, surrogate pairs joined.
std::vector<FT_ULong> code_points(const std::u16string& text)
{
    std::vector<FT_ULong> out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((FT_ULong(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool load_glyph(FT_Face face, FT_ULong code)
{
    return FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_IGNORE_TRANSFORM) == 0;
}

// The measure pass: smallest left, largest right and smallest bottom.
struct TextExtent {
    long left = 2024;
    long right = -2024;
    long bottom = 2024;
    int glyphs = 0;
};

TextExtent measure(const std::vector<FT_ULong>& codes, const CompositionFont& font)
{
    TextExtent e;
    FT_Face face = font.face;
    if (!face) return e;
    FT_Pos pen = 0;
    for (FT_ULong code : codes) {
        if (!load_glyph(face, code)) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        long left = floor64(m.horiBearingX) / 64 + pen / 64;
        e.left = std::min(e.left, left);
        e.right = std::max(e.right, left + ceil64(m.width) / 64);
        e.bottom = std::min(e.bottom, long(floor64(m.horiBearingY) / 64 - ceil64(m.height) / 64));
        pen += m.horiAdvance + (font.bold ? font.bold_advance : 0);
        e.glyphs++;
    }
    e.right = std::max(e.right, long(pen / 64));
    return e;
}

int clamp_index(int v, int size) { return std::clamp(v, 0, size - 1); }

void draw_halo(const ComposerPicture& picture, const TextCoverage& cov, int x, int y, const CompositionFont& font,
               int pass)
{
    int mw = cov.width + 6, mh = cov.height + 6;
    std::vector<uint8_t> mask(size_t(mw) * mh, 0);
    for (int j = 0; j < cov.height; ++j)
        std::copy_n(&cov.values[size_t(j) * cov.width], cov.width, &mask[size_t(j + 3) * mw + 3]);
    for (int k = 0; k < std::min(font.outline, OUTLINE_PASSES_MAX); ++k) mask = composition_dilate_mask(mask, mw, mh);
    int gw = int(float(mw / 2) * g_composer.scale_x);
    int gh = int(float(mh / 2) * g_composer.scale_y);
    if (gw <= 0 || gh <= 0) return;
    for (int i = 0; i < gh; ++i) {
        int sy = int(long(i) * (mh - 1) / gh);
        for (int k = 0; k < gw; ++k) {
            int px = x - 2 + k, py = y - 2 + i;
            if (!picture.inside(px, py)) continue;
            int sx = int(long(k) * (mw - 1) / gw);
            uint8_t* out = picture.at(px, py);
            int sum[3] = {};
            for (int s = 0; s < 4; ++s) {
                int mx = clamp_index(sx + (s & 1), mw), my = clamp_index(sy + (s >> 1), mh);
                bool set = mask[size_t(my) * mw + mx] != 0;
                for (int ch = 0; ch < 3; ++ch) sum[ch] += !set ? out[ch] : pass == 1 ? 0 : out[ch] / 2;
            }
            for (int ch = 0; ch < 3; ++ch) out[ch] = uint8_t(sum[ch] >> 2);
        }
    }
}

void draw_fill(const ComposerPicture& picture, const TextCoverage& cov, int x, int y, const CompositionFont& font,
               int pass)
{
    int dw = int(float(cov.width / 2) * g_composer.scale_x);
    int dh = int(float(cov.height / 2) * g_composer.scale_y);
    if (dw <= 0 || dh <= 0) return;
    int half = font.size / 2;
    for (int i = 0; i < dh; ++i) {
        int sy = int(long(i) * (cov.height - 1) / dh);
        for (int k = 0; k < dw; ++k) {
            int px = x + k, py = y + i;
            if (!picture.inside(px, py)) continue;
            int sx = int(long(k) * (cov.width - 1) / dw);
            int a = 0;
            for (int s = 0; s < 4; ++s) {
                int cx = clamp_index(sx + (s & 1), cov.width), cy = clamp_index(sy + (s >> 1), cov.height);
                a += cov.values[size_t(cy) * cov.width + cx];
            }
            float g = float(a >> 2) / 255.0f;
            uint8_t* out = picture.at(px, py);
            int colour[3];
            if (pass == 1) {
                for (int ch = 0; ch < 3; ++ch) colour[ch] = out[ch] / 2;
            } else {
                int row = i;
                if (font.gradient == 2) row = std::clamp(i + int(7.0 * std::sin(k * 0.03490655555555556)), 0, half);
                float t = float(row) / float(half + 1);
                for (int ch = 0; ch < 3; ++ch)
                    colour[ch] = int(float(font.first_colour[ch]) +
                                     t * float(font.second_colour[ch] - font.first_colour[ch]));
            }
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = uint8_t(std::clamp(int((1.0f - g) * out[ch] + g * float(colour[ch])), 0, 255));
        }
    }
}

}  // namespace

TextCoverage composition_text_coverage(const std::u16string& text, const CompositionFont& font)
{
    TextCoverage cov;
    std::vector<FT_ULong> codes = code_points(text);
    TextExtent e = measure(codes, font);
    if (e.glyphs == 0) return cov;
    long cw = e.right - e.left + 1;
    long ch = font.ascender - e.bottom + 1;
    if (cw <= 0 || ch <= 0 || cw > COVERAGE_MAX_SIDE || ch > COVERAGE_MAX_SIDE || cw * ch > COVERAGE_MAX_AREA)
        return cov;
    cov.width = int(cw);
    cov.height = int(ch);
    cov.values.assign(size_t(cw) * ch, 0);
    FT_Face face = font.face;
    FT_Pos pen = -(e.left * 64);
    for (FT_ULong code : codes) {
        if (!load_glyph(face, code)) continue;
        FT_GlyphSlot slot = face->glyph;
        long top = font.ascender - floor64(slot->metrics.horiBearingY) / 64;
        long left = pen / 64 + e.left;
        pen += slot->metrics.horiAdvance + (font.bold ? font.bold_advance : 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer) continue;
        int rows = int(bm.rows), width = int(bm.width), pitch = bm.pitch;
        for (int r = 0; r < rows; ++r) {
            long oy = top + r;
            if (oy < 0 || oy >= ch) continue;
            const uint8_t* src = pitch >= 0 ? bm.buffer + size_t(r) * pitch : bm.buffer + size_t(rows - 1 - r) * -pitch;
            for (int c = 0; c < width; ++c) {
                long ox = left + c;
                if (ox >= 0 && ox < cw) cov.values[size_t(oy) * cw + ox] = src[c];
            }
        }
    }
    if (font.bold) {
        for (int pass = 0; pass < font.bold_advance / 64; ++pass) {
            for (long y = 0; y < ch; ++y) {
                uint8_t* row = &cov.values[size_t(y) * cw];
                for (long x = cw - 1; x >= 1; --x) row[x] = uint8_t(std::min(255, row[x - 1] + row[x]));
            }
        }
    }
    return cov;
}

bool composition_measure_text(const std::u16string& text, const CompositionFont& font, int& width, int& height)
{
    TextExtent e = measure(code_points(text), font);
    width = height = 0;
    if (e.glyphs == 0) return false;
    width = int(float(e.right - e.left) * g_composer.scale_x);
    height = int(float(font.ascender - e.bottom) * g_composer.scale_y);
    return true;
}

void composition_draw_text(const ComposerPicture& picture, const std::u16string& text, int x, int y,
                           const CompositionFont& font, int pass)
{
    TextCoverage cov = composition_text_coverage(text, font);
    if (cov.width <= 0 || cov.height <= 0) return;
    draw_halo(picture, cov, x, y, font, pass);
    draw_fill(picture, cov, x, y, font, pass);
}

void composition_draw_text_centred(const ComposerPicture& picture, const std::u16string& text, int x, int y,
                                   const CompositionFont& font, int pass)
{
    int width, height;
    if (!composition_measure_text(text, font, width, height)) return;
    composition_draw_text(picture, text, x - width / 4, y, font, pass);
}

std::vector<uint8_t> composition_dilate_mask(const std::vector<uint8_t>& mask, int w, int h)
{
    std::vector<uint8_t> out(size_t(w) * h, 0);
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            size_t i = size_t(y) * w + x;
            if (mask[i] == 255) {
                out[i] = 255;
            } else if (mask[i + 1] || mask[i - 1] || mask[i + w] || mask[i - w]) {
                out[i] = 128;
            }
        }
    }
    return out;
}
