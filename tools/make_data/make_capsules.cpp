// The capsule pictures and the icons of the active bonuses: every bonus and
// every malus in a colour and with a mark of its own, so that a player tells
// them apart on a falling capsule, in the help and in the column of icons.
// A capsule's picture wraps round its mesh (across: along the capsule; down:
// round it, the middle row facing the player), so its mark stands in the
// middle band and again on the far side. A malus is a dark shade of its
// colour, with striped ends and its mark in its colour; an icon is its
// bonus's mark on a disc, see-through around it.
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/text_fonts.h"
#include "tools/writers/font_strip_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Kind {
    const char* mark;
    Colour colour;
};

// By bonus code (picture code + 1).
const Kind BONUSES[18] = {
    {">>", {0.95f, 0.95f, 0.95f}},  // next level
    {"F", {1.0f, 0.4f, 0.0f}},      // fire balls
    {"H", {0.45f, 0.85f, 1.0f}},    // helper paddle
    {"G", {0.5f, 0.5f, 0.55f}},     // guns
    {"+1", {0.15f, 0.75f, 0.25f}},  // one more ball
    {"Pb", {0.4f, 0.38f, 0.1f}},    // heavy balls
    {"O", {1.0f, 0.55f, 0.7f}},     // bigger balls
    {"<>", {0.15f, 0.3f, 1.0f}},    // wider paddle
    {"V", {0.65f, 0.95f, 0.2f}},    // the paddle moves up and down
    {"S", {1.0f, 0.9f, 0.1f}},      // sticky paddle
    {"~", {0.65f, 0.3f, 1.0f}},     // steering
    {"Z", {0.1f, 0.6f, 0.55f}},     // slower balls
    {"B", {0.12f, 0.12f, 0.12f}},   // bomb balls
    {"=", {0.85f, 0.75f, 0.5f}},      // wall
    {"#", {0.85f, 0.05f, 0.05f}},   // fire wall
    {"E", {0.0f, 0.55f, 0.85f}},    // energy
    {"Y", {0.9f, 0.2f, 0.85f}},     // split balls
    {"x2", {0.85f, 0.65f, 0.1f}},   // score multiplier
};

// By malus picture (the play draws malus n with picture 1, 2, 2, 2, 3, 3, 4,
// 4, 4, 5, 6, 6, 7 for n = 1..13).
const Kind MALUSES[7] = {
    {"<<", {1.0f, 0.2f, 0.2f}},    // back to the previous level
    {"><", {0.3f, 0.9f, 0.2f}},    // narrower paddle
    {"||", {0.25f, 0.45f, 1.0f}},  // frozen paddle
    {"?", {1.0f, 0.3f, 0.9f}},     // inverted motion
    {"0", {1.0f, 0.95f, 0.2f}},    // energy to nothing
    {"*", {0.9f, 1.0f, 1.0f}},     // icy paddle
    {"[]", {1.0f, 0.55f, 0.15f}},  // a row of bricks
};
// The picture of malus n for the pictures past the seven the play draws.
constexpr int MALUS_PICTURE[13] = {1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6, 6, 7};

float luminance(Colour c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The mark in white, outlined in black (in black on a light colour), as
// coverage and colour.
FontStrip mark_strip(const char* mark, int size)
{
    FontStripStyle style;
    style.pixel_size = size;
    style.outline = 2;
    style.gap = 0;
    FontStrip strip;
    std::string error;
    if (!font_strip_render(dejavu_font("DejaVuSans-Bold.ttf"), mark, style, strip, error)) throw DataError(error);
    return strip;
}

// Lays the strip's visible pixels over the picture, centred on (cx, cy);
// `ink` takes the place of the glyphs' white, the outline stays dark.
void mark_draw(Picture& p, const FontStrip& strip, int cx, int cy, Colour ink)
{
    int x0 = strip.width, y0 = strip.height, x1 = -1, y1 = -1;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x)
            if (strip.rgba[(size_t(y) * size_t(strip.width) + size_t(x)) * 4 + 3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    const int left = cx - (x0 + x1 + 1) / 2, top = cy - (y0 + y1 + 1) / 2;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const uint8_t* px = &strip.rgba[(size_t(y) * size_t(strip.width) + size_t(x)) * 4];
            const float a = px[3] / 255.0f;
            if (a <= 0 || !p.inside(left + x, top + y)) continue;
            const float lit = px[0] / 255.0f;  // 1 in the glyph, 0 in its outline
            p.set(left + x, top + y, mix(p.get(left + x, top + y), mix(BLACK, ink, lit), a));
        }
}

Colour ink_on(Colour background) { return luminance(background) > 0.6f ? Colour{0.1f, 0.1f, 0.1f, 1} : WHITE; }

Picture bonus_capsule(const Kind& kind)
{
    Picture p(64, 64, false);
    p.paint([&](float, float v) {
        const float round = std::fabs(std::cos(v * 2 * 3.14159265f));  // bright where it faces the player or away
        return scaled(kind.colour, 0.75f + 0.25f * round);
    });
    const FontStrip strip = mark_strip(kind.mark, 26);
    for (int cy : {32, 0, 64}) mark_draw(p, strip, 32, cy, ink_on(kind.colour));
    return p;
}

Picture malus_capsule(const Kind& kind)
{
    Picture p(64, 64, false);
    p.paint([&](float u, float v) {
        const bool end = u < 0.17f || u > 0.83f;
        const bool stripe = std::fmod(u * 64 + v * 64, 12.0f) < 6.0f;
        return end && stripe ? kind.colour : scaled(kind.colour, 0.3f);
    });
    const FontStrip strip = mark_strip(kind.mark, 30);
    for (int cy : {32, 0, 64}) mark_draw(p, strip, 32, cy, kind.colour);
    return p;
}

// The bonus's mark on a disc of its colour, ringed in white; see-through
// outside the disc, whose rim fades out over its last pixel (the white runs on
// under the clear part, so that filtering darkens no edge).
Picture bonus_icon(const Kind& kind)
{
    Picture p(64, 64, true);
    p.paint([&](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        Colour c = r > 0.86f ? WHITE : scaled(kind.colour, 1.0f - 0.25f * r);
        c.a = clamp01((1.0f - r) * 32.0f);
        return c;
    });
    mark_draw(p, mark_strip(kind.mark, 34), 32, 32, ink_on(kind.colour));
    return p;
}

std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n) + ".png"; }

} // namespace

void make_capsules(const DataTree& out)
{
    for (int i = 1; i <= 18; ++i) {
        out.write(numbered("data/gfx/bonus/bonus", i), bonus_capsule(BONUSES[i - 1]).png());
        out.write(numbered("data/gfx/iconesbonus/bonus", i), bonus_icon(BONUSES[i - 1]).png());
    }
    for (int i = 1; i <= 13; ++i) {
        const int picture = i <= 7 ? i : MALUS_PICTURE[i - 1];
        out.write(numbered("data/gfx/malus/malus", i), malus_capsule(MALUSES[picture - 1]).png());
    }
}
