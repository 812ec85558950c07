#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/text/composition_draw.h"

namespace {

int positive_mod(long v, int m)
{
    long r = v % m;
    return int(r < 0 ? r + m : r);
}

const uint8_t* bitmap_pixel(const CompositionBitmap& b, int x, int y)
{
    x = std::clamp(x, 0, b.width - 1);
    y = std::clamp(y, 0, b.height - 1);
    return b.pixels + (size_t(y) * b.width + x) * 4;
}

void draw_mosaic(const ComposerPicture& p, const CompositionBitmap& b, int ox, int oy)
{
    float inv_x = 1.0f / g_composer.scale_x, inv_y = 1.0f / g_composer.scale_y;
    for (int j = 0; j < p.height; ++j) {
        int sy = positive_mod(long(float(j + oy) * inv_y), b.height);
        for (int i = 0; i < p.width; ++i) {
            int sx = positive_mod(long(float(i + ox) * inv_x), b.width);
            std::memcpy(p.at(i, j), b.pixels + (size_t(sy) * b.width + sx) * 4, 3);
        }
    }
}

// Bilinear stretch; samples moved off the bitmap by the offset are clamped
// to its edge.
void draw_stretch(const ComposerPicture& p, const CompositionBitmap& b, int ox, int oy)
{
    float step_x = float(b.width - 1) / float(p.width);
    float step_y = float(b.height - 1) / float(p.height);
    float fy = 0.0f;
    for (int j = 0; j < p.height; ++j, fy += step_y) {
        int iy = std::min(int(fy), b.height - 1);
        float ay = fy - float(iy);
        float fx = 0.0f;
        for (int i = 0; i < p.width; ++i, fx += step_x) {
            int ix = std::min(int(fx), b.width - 1);
            float ax = fx - float(ix);
            const uint8_t* p00 = bitmap_pixel(b, ix + ox, iy + oy);
            const uint8_t* p01 = bitmap_pixel(b, ix + 1 + ox, iy + oy);
            const uint8_t* p10 = bitmap_pixel(b, ix + ox, iy + 1 + oy);
            const uint8_t* p11 = bitmap_pixel(b, ix + 1 + ox, iy + 1 + oy);
            uint8_t* out = p.at(i, j);
            for (int c = 0; c < 3; ++c) {
                int top = int(float(p00[c]) + float(p01[c] - p00[c]) * ax);
                int bottom = int(float(p10[c]) + float(p11[c] - p10[c]) * ax);
                out[c] = uint8_t(std::clamp(int(float(top) + float(bottom - top) * ay), 0, 255));
            }
        }
    }
}

void draw_bitmap(const ComposerPicture& p, const CompositionBitmap& b, const CompositionLayer& layer, int ox, int oy)
{
    float sx = g_composer.scale_x, sy = g_composer.scale_y;
    int dw = int(float(b.width) * sx), dh = int(float(b.height) * sy);
    if (b.shadow)
        composition_draw_soft_shadow(p, composer_int((float(layer.x) + 3.0f * float(b.shadow_dx)) * sx),
                                     composer_int((float(layer.y) + 3.0f * float(b.shadow_dy)) * sy), dw, dh, 6);
    int i0, i1, j0, j1;
    ComposerPicture::clip(ox, dw, p.width, i0, i1);
    ComposerPicture::clip(oy, dh, p.height, j0, j1);
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            const uint8_t* src = bitmap_pixel(b, int(float(i) / sx), int(float(j) / sy));
            float a = float(src[3]) / 255.0f;
            uint8_t* out = p.at(ox + i, oy + j);
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(float(src[c]) * a + float(out[c]) * (1.0f - a));
        }
    }
    if (b.outline != 1) return;
    auto white = [&](int x, int y) {
        if (p.inside(x, y)) std::memset(p.at(x, y), 255, 3);
    };
    for (int x = ox - 1; x <= ox + dw; ++x) {
        white(x, oy - 1);
        white(x, oy + dh);
    }
    for (int y = oy; y <= oy + dh; ++y) {
        white(ox - 1, y);
        white(ox + dw, y);
    }
}

void draw_wave(const ComposerPicture& p, const CompositionLayer& layer, bool shaded)
{
    std::vector<uint8_t> copy(p.pixels, p.pixels + size_t(p.width) * p.height * 4);
    float hw = float(p.width / 2), hh = float(p.height / 2);
    float radius = std::sqrt(hw * hw + hh * hh);
    auto h = [&](int x, int y) {
        return composition_wave_height(p, x, y, layer.wave_amplitude, layer.wave_count, radius);
    };
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            float gx = h(x + 1, y) - h(x - 1, y);
            float gy = h(x, y + 1) - h(x, y - 1);
            int nx = std::clamp(composer_int(float(x) + gx), 0, p.width - 1);
            int ny = std::clamp(composer_int(float(y) + gy), 0, p.height - 1);
            const uint8_t* src = &copy[(size_t(ny) * p.width + nx) * 4];
            uint8_t* out = p.at(x, y);
            if (!shaded) {
                std::memcpy(out, src, 3);
                continue;
            }
            float f = float(composer_int(gy * float(layer.y) + gx * float(layer.x))) * 0.00048828125f + 1.0f;
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::clamp(int(float(src[c]) * f), 0, 255));
        }
    }
}

// A light of radius r at the layer's position, seen through the picture's
// weighted brightness as a height field. A radius of 0 or less gives no light.
void draw_emboss(const ComposerPicture& p, const CompositionLayer& layer)
{
    int mw = 2 * p.width, mh = 2 * p.height;
    std::vector<uint8_t> map(size_t(mw) * mh, 0);
    float r = float(layer.wave_count);
    if (r > 0.0f) {
        float lx = float(layer.x) * g_composer.scale_x, ly = float(layer.y) * g_composer.scale_y;
        for (int j = 0; j < mh; ++j) {
            int dy = composer_int(ly - float(j) + float(p.height / 2));
            for (int k = 0; k < mw; ++k) {
                int dx = composer_int(lx - float(k) + float(p.width / 2));
                float d = std::clamp(std::sqrt(float(dx) * float(dx) + float(dy) * float(dy)) / r, 0.0f, 1.0f);
                map[size_t(j) * mw + k] = uint8_t(std::min((1.0f - d) * 300.0f, 255.0f));
            }
        }
    }
    std::vector<uint8_t> copy(p.pixels, p.pixels + size_t(p.width) * p.height * 4);
    auto height = [&](int x, int y) {
        const uint8_t* s = &copy[(size_t(y) * p.width + x) * 4];
        return long(s[0]) * layer.colour[0] + long(s[1]) * layer.colour[1] + long(s[2]) * layer.colour[2];
    };
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            long h0 = height(x, y);
            long hr = x + 1 < p.width ? height(x + 1, y) : h0;
            long hd = y + 1 < p.height ? height(x, y + 1) : h0;
            long mx = std::clamp(x + hr - h0 + p.width / 2, 0L, long(mw - 1));
            long my = std::clamp(y + hd - h0 + p.height / 2, 0L, long(mh - 1));
            float light = float(map[size_t(my) * mw + mx]) / 255.0f;
            const uint8_t* src = &copy[(size_t(y) * p.width + x) * 4];
            uint8_t* out = p.at(x, y);
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::clamp(int(2.0f * float(src[c]) * light), 0, 255));
        }
    }
}

void draw_text_layer(const ComposerPicture& p, const CompositionFont& font, const CompositionLayer& layer, int ox,
                     int oy)
{
    auto draw = layer.kind == LAYER_CENTRED_TEXT ? composition_draw_text_centred : composition_draw_text;
    if (font.shadow)
        draw(p, layer.text, composer_int(float(ox) + float(font.shadow_dx) * g_composer.shadow_scale_x),
             composer_int(float(oy) + float(font.shadow_dy) * g_composer.shadow_scale_y), font, 1);
    draw(p, layer.text, ox, oy, font, 0);
}

}  // namespace

uint8_t* composition_render(const Composition& c)
{
    ComposerPicture p{nullptr, g_composer.output_width, g_composer.output_height};
    p.pixels = static_cast<uint8_t*>(std::calloc(size_t(p.width) * p.height, 4));
    if (!p.pixels) return nullptr;
    for (int l = 0; l < c.layer_count; ++l) {
        const CompositionLayer& layer = c.layers[l];
        int ox = composer_int(float(layer.x) * g_composer.scale_x);
        int oy = composer_int(float(layer.y) * g_composer.scale_y);
        int b = composition_find_bitmap(layer.name, c);
        int f = composition_find_font(layer.name, c);
        // Layers naming nothing defined are skipped.
        switch (layer.kind) {
        case LAYER_MOSAIC:
            if (b >= 0) draw_mosaic(p, c.bitmaps[b], ox, oy);
            break;
        case LAYER_STRETCH:
            if (b >= 0) draw_stretch(p, c.bitmaps[b], ox, oy);
            break;
        case LAYER_BITMAP:
            if (b >= 0) draw_bitmap(p, c.bitmaps[b], layer, ox, oy);
            break;
        case LAYER_FEATHERED_BITMAP:
            if (b >= 0) composition_draw_feathered(p, ox, oy, c.bitmaps[b].width, c.bitmaps[b].height, c.bitmaps[b].pixels);
            break;
        case LAYER_TEXT:
        case LAYER_CENTRED_TEXT:
            if (f >= 0 && !layer.text.empty()) draw_text_layer(p, c.fonts[f], layer, ox, oy);
            break;
        case LAYER_GRADIENT_BOX: {
            int bw = composer_int(float(layer.width) * g_composer.scale_x);
            int bh = composer_int(float(layer.height) * g_composer.scale_y);
            composition_draw_soft_shadow(p, ox + 16, oy + 16, bw, bh, 24);
            composition_draw_box(p, ox, oy, bw, bh, layer.colour[0], layer.colour[1], layer.colour[2]);
            break;
        }
        case LAYER_WAVE:
            draw_wave(p, layer, false);
            break;
        case LAYER_SHADED_WAVE:
            draw_wave(p, layer, true);
            break;
        case LAYER_EMBOSS:
            draw_emboss(p, layer);
            break;
        default:
            break;
        }
    }
    return p.pixels;
}
