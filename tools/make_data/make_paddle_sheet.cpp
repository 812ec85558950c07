// The paddle's sprite sheet, data/gfx/sprites/raquette.png, painted in the
// rectangles the game draws from the boxes its description gives. The play drawing stretches each box over the
// paddle's rectangle and makes the drop shadows from the sheet's alpha (a
// blur of a few pixels): so every picture keeps a see-through margin inside
// its box, where its shadow fades out, and the boxes stand apart, so that
// no shadow takes alpha from a neighbour. The overlays drawn around the
// paddle (glows, malus marks) are mostly see-through: their shadows stay
// faint, and what they cover stays visible.
#include "engine/core/math3d.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/sheet_boxes.h"

#include <algorithm>
#include <cmath>

namespace {

// See-through margins of a body inside its box, in pixels, and the radius
// of its corners.
constexpr float MARGIN_X = 3.0f;
constexpr float MARGIN_Y = 4.0f;
constexpr float CORNER = 6.0f;
// Pixels over which every picture fades out towards its box's edges.
constexpr float RIM_FADE = 3.0f;
// The wide overlays are stretched so that the paddle's ends fall at these
// fractions of their width.
constexpr float WIDE_LEFT_END = 0.2f;
constexpr float WIDE_RIGHT_END = 0.8f;
// The guns' parts of the gun picture, as fractions of its width.
constexpr float GUN_RANGES[5][2] = {{0.0f, 1.0f / 12}, {5.0f / 24, 5.0f / 12}, {5.0f / 12, 7.0f / 12},
                                    {7.0f / 12, 19.0f / 24}, {11.0f / 12, 1.0f}};

const Colour CAP_METAL{0.75f, 0.75f, 0.8f, 1};

// Signed distance in pixels from (x, y) to a rounded rectangle (negative
// inside).
float rounded_rect_distance(float x, float y, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
    return outside + std::min(std::max(dx, dy), 0.0f) - radius;
}

// Coverage of a pixel by a shape at signed distance d: a one-pixel ramp.
float coverage(float d) { return clamp01(0.5f - d); }

// Calls paint(colour at local u, v; pixel distance to the paddle's body) for
// every pixel of the box; the body spans [left, right] of the box's width.
// Whatever is painted fades out over the box's outer pixels.
template <class Paint>
void paint_box(Picture& p, const PixelBox& b, float left, float right, Paint paint)
{
    const float w = float(b.x1 - b.x0), h = float(b.y1 - b.y0);
    const float x0 = left * w, x1 = right * w;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const float lx = x - b.x0 + 0.5f, ly = y - b.y0 + 0.5f;
            const float d = rounded_rect_distance(lx, ly, x0, MARGIN_Y, x1, h - MARGIN_Y, CORNER);
            Colour c = paint(lx / w, ly / h, d);
            c.a *= clamp01(std::min(std::min(lx, w - lx), std::min(ly, h - ly)) / RIM_FADE);
            p.set(x, y, c);
        }
}

// A paddle in one colour: metal caps in the outer twelfths (the slices that
// keep their width), the body shaded as a rounded bar.
void paint_paddle(Picture& p, const PixelBox& b, Colour body)
{
    const float w = float(b.x1 - b.x0), h = float(b.y1 - b.y0);
    paint_box(p, b, MARGIN_X / w, 1 - MARGIN_X / w, [&](float u, float v, float d) {
        const float across = clamp01((v * h - MARGIN_Y) / (h - 2 * MARGIN_Y));
        const bool cap = u < 1.0f / 12 || u > 11.0f / 12;
        const float shade = 0.55f + 0.45f * std::sin(MATH_PI * across);
        const float gloss = std::exp(-std::pow((across - 0.3f) * 7, 2.0f)) * 0.35f;
        Colour c = mix(scaled(cap ? CAP_METAL : body, shade), WHITE, gloss);
        c.a = coverage(d);
        return c;
    });
}

// A light around the paddle: a halo that fades within a few pixels outside
// its body, and a veil of the same colour over it.
void paint_glow(Picture& p, const PixelBox& b, Colour light, float halo, float veil)
{
    paint_box(p, b, WIDE_LEFT_END, WIDE_RIGHT_END, [&](float, float, float d) {
        Colour c = light;
        c.a = d > 0 ? halo * std::exp(-std::pow(d / 3.5f, 2.0f)) : std::max(veil, halo * std::exp(d / 3.0f));
        return c;
    });
}

// Ice over the paddle's body and nowhere past its ends: frosted and cracked,
// half see-through.
void paint_ice(Picture& p, const PixelBox& b)
{
    paint_box(p, b, WIDE_LEFT_END, WIDE_RIGHT_END, [&](float u, float v, float d) {
        const float crack = std::fabs(std::sin(u * 41 + std::sin(v * 9) * 2)) < 0.08f ? 0.3f : 0.0f;
        const float rim = std::exp(d / 2.5f) * 0.35f;
        Colour c = mix(Colour{0.6f, 0.88f, 1, 1}, WHITE, clamp01(crack + rim));
        c.a = coverage(d) * clamp01(0.55f + crack + rim);
        return c;
    });
}

// The Gigablitz gauge: a soft oval of light round the paddle.
void paint_gauge(Picture& p, const PixelBox& b)
{
    paint_box(p, b, 0, 1, [&](float u, float v, float) {
        const float r = std::hypot((u - 0.5f) / 0.45f, (v - 0.5f) / 0.42f);
        Colour c = mix(WHITE, Colour{0.35f, 0.7f, 1, 1}, clamp01(r));
        c.a = 0.75f * clamp01(1 - r * r);
        return c;
    });
}

// The centre ornament: a diamond standing still, or an arrow head pointing
// the way the paddle moves (-1 left, 1 right).
void paint_ornament(Picture& p, const PixelBox& b, int way)
{
    paint_box(p, b, 0, 1, [&](float u, float v, float) {
        const float x = (u - 0.5f) / 0.42f, y = (v - 0.5f) / 0.32f;
        const float inside = way == 0 ? 1 - std::fabs(x) - std::fabs(y) : (1 - x * float(way)) * 0.5f - std::fabs(y);
        const float edge = way == 0 ? inside : 1 - std::fabs(x);
        const float shape = std::min(inside, edge);
        Colour c = mix(Colour{1, 0.8f, 0.3f, 1}, WHITE, clamp01(1 - std::fabs(y) * 2));
        c.a = clamp01(shape * 12);
        return c;
    });
}

// Five gun barrels standing on the paddle's top edge, one in each gun's part:
// dark gunmetal, lit along their middle, with a black muzzle and a bright
// steel ring at their foot, so that they stand out on every look of the paddle.
void paint_guns(Picture& p, const PixelBox& b)
{
    const Colour gunmetal{0.22f, 0.24f, 0.28f, 1}, steel{0.8f, 0.82f, 0.86f, 1};
    paint_box(p, b, 0, 1, [&](float u, float v, float) {
        float across = 2;
        for (const auto& range : GUN_RANGES)
            if (u >= range[0] && u < range[1])
                across = std::fabs((u - range[0]) / (range[1] - range[0]) - 0.5f) * 2;
        const float along = v / 0.6f;
        const float lit = std::pow(clamp01(1 - across * across), 3.0f);
        Colour c = mix(gunmetal, Colour{0.9f, 0.92f, 0.95f, 1}, lit * 0.8f);
        if (along < 0.15f) c = scaled(c, 0.25f);  // the muzzle
        if (along > 0.8f) c = scaled(steel, 0.6f + 0.4f * lit);  // the foot
        c.a = across < 0.6f && along < 1 ? clamp01((0.6f - across) * 10) : 0.0f;
        return c;
    });
}

}  // namespace

void make_paddle_sheet(const std::filesystem::path& source, const DataTree& out)
{
    // Looks by sprite: plain, hold, guns, guns and hold; the helper paddle.
    const Colour blue{0.3f, 0.55f, 1}, green{0.35f, 0.85f, 0.4f}, white{0.92f, 0.92f, 0.95f}, red{1, 0.35f, 0.3f};
    Picture p(256, 256, true);
    for (const PixelBox& b : sheet_drawn_boxes(source / "scripts/spriteraquette.txt", 0, 1)) {
        switch (b.index) {
        case 0: paint_paddle(p, b, blue); break;
        case 1: paint_paddle(p, b, green); break;
        case 2: paint_paddle(p, b, white); break;
        case 3: paint_paddle(p, b, red); break;
        case 4: paint_gauge(p, b); break;
        case 5: paint_glow(p, b, {0.8f, 0.35f, 1, 1}, 0.55f, 0.35f); break;   // inverted controls
        case 6: paint_glow(p, b, {0.55f, 0.85f, 1, 1}, 0.55f, 0.45f); break;  // frozen
        case 7: paint_ice(p, b); break;
        case 8: paint_glow(p, b, {1, 0.95f, 0.8f, 1}, 0.45f, 0.1f); break;    // plain glow
        case 9: paint_ornament(p, b, -1); break;
        case 10: paint_ornament(p, b, 0); break;
        case 11: paint_ornament(p, b, 1); break;
        case 12: paint_guns(p, b); break;
        default: paint_paddle(p, b, {0.95f, 0.75f, 0.3f}); break;  // the helper paddle
        }
    }
    out.write("data/gfx/sprites/raquette.png", p.png());
}
