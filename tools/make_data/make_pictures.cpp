// The game's pictures, painted from simple shapes and the tools' seeded noise.
#include "engine/core/math3d.h"
#include "tools/make_data/data_random.h"
#include "tools/make_data/make_data.h"
#include "tools/make_data/picture.h"
#include "tools/make_data/sheet_boxes.h"

#include <cmath>
#include <string>

namespace {

std::string numbered(const char* prefix, int n, const char* suffix = ".png")
{
    return prefix + std::to_string(n) + suffix;
}

// Brick themes (stone, metal, crystal, neon): body colour of each type.
Colour brick_colour(int theme, int type)
{
    static const Colour hues[] = {{0.85f, 0.25f, 0.2f}, {0.3f, 0.75f, 0.3f}, {0.25f, 0.4f, 0.9f}, {0.9f, 0.8f, 0.25f},
                                  {0.6f, 0.6f, 0.6f},   {0.85f, 0.5f, 0.2f}, {0.6f, 0.3f, 0.8f},  {0.2f, 0.75f, 0.8f}};
    // Types past the eighth reuse the hues: type 9 looks like type 1.
    const Colour hue = hues[type % 8];
    switch (theme) {
    case 1: return mix(hue, {0.55f, 0.5f, 0.45f}, 0.45f);  // stone
    case 2: return mix(hue, {0.75f, 0.78f, 0.82f}, 0.55f);  // metal
    case 3: return mix(hue, WHITE, 0.25f);                  // crystal
    default: return mix(hue, WHITE, 0.05f);                 // neon
    }
}

// A crack: a short random walk, the same for a box in every theme.
void draw_crack(Picture& p, const PixelBox& b, DataRandom& random, Colour c)
{
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    // Starts at least three pixels inside the box, clear of the bevel; the max keeps the range at
    // one or more in a box of six pixels or less.
    float x = b.x0 + 3 + random.below(std::max(1, w - 6));
    float y = b.y0 + 3 + random.below(std::max(1, h - 6));
    const float angle = random.unit() * 2 * MATH_PI;
    for (int step = 0; step < w + h; ++step) {
        // Each step strays from the same base angle, by up to 0.6 radians either way, and not from
        // the step before, so the crack is jagged but keeps its direction.
        const float turn = angle + (random.unit() - 0.5f) * 1.2f;
        x += std::cos(turn);
        y += std::sin(turn);
        // Tested before the pixel is set, so a crack ends at the two-pixel bevel and never marks
        // it or a neighbouring box.
        if (x < b.x0 + 2 || y < b.y0 + 2 || x >= b.x1 - 2 || y >= b.y1 - 2) break;
        p.set(static_cast<int>(x), static_cast<int>(y), c);
    }
}

// Paints in layers, each over the last: the body, the bevel, then the cracks. The frame is the
// amount of damage, with two cracks more for each step.
void paint_brick(Picture& p, const PixelBox& b, int theme, int frame)
{
    const Colour body = brick_colour(theme, b.index);
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            // x + y is constant along a diagonal, so the crystal theme gets slanting bands of
            // light.
            const float gloss = theme == 3 ? 0.15f * std::sin((x + y) * 0.4f) : 0.0f;
            // A glow along the middle of a neon brick: nothing at the top edge, 0.25 at half
            // height, which lifts the brightness there from 0.85 to 1.1.
            const float neon = theme == 4 ? 0.25f * (1.0f - std::fabs((y - b.y0) / float(b.y1 - b.y0) - 0.5f) * 2) : 0.0f;
            p.set(x, y, scaled(body, 0.85f + gloss + neon));
        }
    // Bevel: light top and left, dark bottom and right, two pixels wide.
    for (int k = 0; k < 2; ++k) {
        // Each pass draws a ring one pixel further in. The columns come after the rows and so own
        // the corner pixels.
        for (int x = b.x0 + k; x < b.x1 - k; ++x) {
            p.set(x, b.y0 + k, mix(body, WHITE, 0.5f));
            p.set(x, b.y1 - 1 - k, scaled(body, 0.45f));
        }
        for (int y = b.y0 + k; y < b.y1 - k; ++y) {
            p.set(b.x0 + k, y, mix(body, WHITE, 0.4f));
            p.set(b.x1 - 1 - k, y, scaled(body, 0.5f));
        }
    }
    // The seed leaves out both theme and frame. Frame 2's four cracks therefore begin with the two
    // of frame 1, and a brick seems to break further instead of changing its cracks. Adding the
    // frame to the seed would lose this.
    DataRandom random(static_cast<uint64_t>(b.index) * 977 + 13);
    for (int crack = 0; crack < frame * 2; ++crack) draw_crack(p, b, random, scaled(body, 0.2f));
}

void make_bricks(const std::filesystem::path& source, const DataTree& out)
{
    // One set of boxes serves all twenty sheets, from briques1_0.png to briques4_4.png, so a brick
    // keeps its place in every theme and frame.
    const std::vector<PixelBox> boxes = sheet_boxes(source / "scripts/BRIQUES.TXT", 1, 1);
    for (int theme = 1; theme <= 4; ++theme)
        for (int frame = 0; frame < 5; ++frame) {
            Picture p(256, 256, false);
            for (const PixelBox& b : boxes) paint_brick(p, b, theme, frame);
            out.write("data/gfx/briques/briques" + std::to_string(theme) + "_" + std::to_string(frame) + ".png", p.png());
        }
}

// Background tiles: soft noise over the set's base colour, fading to it at
// every edge so that tiles meet without seams in any order. Set 5, behind the
// front end's text, is deep indigo with violet waves: the bloom adds its
// blurred copy over twice again, so red and green stay low.
void make_tiles(const DataTree& out)
{
    static const Colour bases[] = {{0.2f, 0.2f, 0.22f},  {0.05f, 0.07f, 0.16f}, {0.04f, 0.12f, 0.06f},
                                   {0.15f, 0.05f, 0.05f}, {0.1f, 0.05f, 0.14f},  {0.02f, 0.015f, 0.1f}};
    static const int counts[] = {4, 5, 6, 4, 5, 6};
    for (int set = 0; set < 6; ++set)
        for (int n = 0; n < counts[set]; ++n) {
            // Each tile has its own seed, as no set comes near 100 tiles; a tile added to one set
            // leaves the others as they are.
            DataRandom random(static_cast<uint64_t>(set) * 100 + n + 1);
            const float fx = 1 + random.below(4), fy = 1 + random.below(4), phase = random.unit() * 2 * MATH_PI;
            const float contrast = set == 5 ? 0.6f : 0.25f;
            const Colour accent = set == 5 ? Colour{0.07f, 0.03f, 0.35f} : scaled(bases[set], 1.8f);
            Picture p(64, 64, false);
            p.paint([&](float u, float v) {
                // Distance to the nearest side, 0 at the edge and 1 at the tile's centre.
                const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v)) * 2;
                // Full strength is reached a sixth of the way in. The square softens the start: a
                // twelfth of the way in, the wave has a quarter of its strength.
                const float fade = clamp01(edge * 3) * clamp01(edge * 3);
                const float wave = 0.5f + 0.5f * std::sin(2 * MATH_PI * (fx * u + fy * v) + phase) * std::cos(2 * MATH_PI * fy * u);
                return mix(bases[set], accent, wave * contrast * fade);
            });
            // The outermost pixels are set to the base colour outright, so neighbouring tiles
            // match exactly whatever the fade left there. Swapping x and y covers the left and
            // right columns in the same loop.
            for (int x = 0; x < 64; ++x)
                for (int y : {0, 63}) {
                    p.set(x, y, bases[set]);
                    p.set(y, x, bases[set]);
                }
            out.write("data/gfx/fonds/fond" + std::to_string(set) + "_" + std::to_string(n) + ".png", p.png());
        }
}

// A bevelled bar filling a box, its caps in the outer twelfth (wall, missile, beam).
void paint_bar(Picture& p, const PixelBox& b, Colour body)
{
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            // The half pixel samples at pixel centres, which keeps the shading and the two caps
            // symmetrical: a box 120 wide gets ten cap pixels at each end.
            const float v = (y - b.y0 + 0.5f) / h;
            const float u = (x - b.x0 + 0.5f) / w;
            const bool cap = u < 1.0f / 12 || u > 11.0f / 12;
            const float shade = 0.55f + 0.45f * std::sin(MATH_PI * v);
            p.set(x, y, scaled(cap ? Colour{0.75f, 0.75f, 0.8f} : body, shade));
        }
}

void paint_disc(Picture& p, const PixelBox& b, Colour centre, Colour rim)
{
    const float cx = (b.x0 + b.x1) / 2.0f, cy = (b.y0 + b.y1) / 2.0f;
    // The shorter side sets the radius, so the disc stays round and inside a box that is not
    // square; the half pixel keeps it off the edge.
    const float r = std::min(b.x1 - b.x0, b.y1 - b.y0) / 2.0f - 0.5f;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            // Pixels outside the disc are left as the picture had them.
            if (d > 1) continue;
            Colour c = mix(centre, rim, d);
            // Opaque out to three quarters of the radius, then fading to nothing at the rim: at
            // 0.9 the alpha is 0.4.
            c.a = clamp01((1 - d) * 4);
            p.set(x, y, c);
        }
}

void make_ball_sheet(const std::filesystem::path& source, const DataTree& out)
{
    Picture p(256, 256, true);
    for (const PixelBox& b : sheet_boxes(source / "scripts/ballesetmissiles.txt", 0, 1)) {
        // The box's index chooses the look, so the order of the sprites in the description
        // matters. An index without a case gets a bar, orange for 3 and pale cyan for the rest.
        switch (b.index) {
        case 0: paint_disc(p, b, WHITE, {0.5f, 0.6f, 0.8f}); break;              // ball
        case 1: paint_disc(p, b, {1, 0.9f, 0.4f}, {1, 0.3f, 0}); break;          // fire ball
        case 2: paint_disc(p, b, {0.7f, 0.7f, 0.7f}, {0.2f, 0.2f, 0.25f}); break;  // heavy ball
        case 5: paint_bar(p, b, {0.5f, 0.8f, 1.0f}); break;                      // wall bar
        case 6: paint_disc(p, b, {0.4f, 0.4f, 0.4f}, {0.05f, 0.05f, 0.05f}); break;  // bomb
        default: paint_bar(p, b, b.index == 3 ? Colour{1, 0.6f, 0.2f} : Colour{0.6f, 1, 1}); break;  // missile, beam
        }
    }
    out.write("data/gfx/sprites/balles.png", p.png());
}

// Pictures read as a glow ramp: bright shapes on black with a black rim.
void write_glow(const DataTree& out, const std::string& path, int size, Colour (*shape)(float, float))
{
    Picture p(size, size, false);
    // The shape is a plain function pointer, so only lambdas without captures can be passed.
    p.paint(shape);
    // Must follow the painting, which would cover the rim; shapes such as the diagonal streak and
    // the grey shading are not black at the edges by themselves.
    p.black_rim();
    out.write(path, p.png());
}

// 0 at the centre, 1 at the middle of a side and about 1.41 in a corner, so a ramp of 1 - radius
// is a round spot with black corners.
float radius(float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) * 2; }

void make_effects(const DataTree& out)
{
    // A streak along the diagonal u + v = 1, black once the sum is a quarter away from it.
    write_glow(out, "data/gfx/divers/reflet.png", 64, [](float u, float v) {
        return scaled(WHITE, clamp01(1 - std::fabs(u + v - 1) * 4));
    });
    write_glow(out, "data/gfx/divers/fire.png", 64, [](float u, float v) {
        const float r = radius(u, v);
        // The channels die out at different radii, blue at 0.6, green near 0.77 and red last, so
        // the spot turns from near white to red on its way out.
        return Colour{clamp01(1.2f - r), clamp01(1 - r * 1.3f), clamp01(0.6f - r), 1};
    });
    write_glow(out, "data/gfx/divers/fireball.png", 64, [](float u, float v) {
        const float r = radius(u, v);
        return Colour{clamp01(1.1f - r * r), clamp01(0.8f - r), clamp01(0.2f - r), 1};
    });
    write_glow(out, "data/gfx/divers/fireball2.png", 64, [](float u, float v) {
        const float r = radius(u, v);
        // The fire's ramps the other way round: red ends first, at 0.6, and blue last, which gives
        // a blue flame.
        return Colour{clamp01(0.6f - r), clamp01(1 - r * 1.2f), clamp01(1.1f - r), 1};
    });
    write_glow(out, "data/gfx/divers/halo.png", 128, [](float u, float v) {
        const float g = clamp01(1 - radius(u, v));
        // The square narrows the halo: halfway out it has a quarter of its light.
        return scaled(WHITE, g * g);
    });
    write_glow(out, "data/gfx/divers/fumee.png", 64, [](float u, float v) {
        const float r = radius(u, v);
        // The product of two sines breaks the smoke into lumps, between 0.4 and 1 of its
        // brightness.
        const float puff = 0.7f + 0.3f * std::sin(u * 23) * std::sin(v * 19);
        return scaled({0.6f, 0.6f, 0.6f}, clamp01(1 - r) * puff);
    });
    write_glow(out, "data/gfx/divers/thunder.png", 64, [](float u, float) {
        // Depends on u alone, so the bolt runs the full height. Red and green fall with the square
        // and blue evenly, which leaves the sides bluer than the core.
        const float k = clamp01(1 - std::fabs(u - 0.5f) * 2);
        return Colour{k * k * 0.8f, k * k * 0.9f, k, 1};
    });
    write_glow(out, "data/gfx/divers/barre.png", 256, [](float u, float v) {
        // Only the top 30 per cent is lit. The sine is zero at both edges of that band, and the
        // light grows from 0.7 at the left to full at the right.
        return v < 0.3f ? scaled({0.6f, 0.9f, 1.0f}, std::sin(MATH_PI * v / 0.3f) * (0.7f + 0.3f * u)) : BLACK;
    });
    write_glow(out, "data/gfx/divers/phong.png", 256, [](float u, float v) {
        return mix(WHITE, {0.3f, 0.3f, 0.3f}, clamp01(radius(u, v)));
    });
    Picture debris(256, 256, false);
    // A fixed seed scatters the specks in the same places on every run.
    DataRandom random(77);
    for (int speck = 0; speck < 400; ++speck) {
        const int x = 2 + random.below(250), y = 2 + random.below(250);
        debris.fill_rect(x, y, x + 2, y + 2, scaled(WHITE, 0.5f + random.unit() * 0.5f));
    }
    out.write("data/gfx/divers/debris.png", debris.png());
}

// Frame pieces where the play field samples them: the top strip, the left
// and right sides and the two top corners, mirror images of each other;
// black is see-through.
void make_borders(const DataTree& out)
{
    static const Colour tints[] = {{0.6f, 0.6f, 0.7f}, {0.7f, 0.5f, 0.3f}, {0.3f, 0.6f, 0.5f}};
    for (int n = 0; n < 3; ++n) {
        Picture p(256, 256, false);
        p.paint([&](float u, float v) {
            // Measuring from the nearer side makes the right half mirror the left without a second
            // set of tests.
            const float edge = std::min(u, 1 - u);  // from the nearer side of the picture
            const bool top = u >= 0.33f && u < 0.66f && v < 0.125f;
            const bool side = edge < 0.125f && v >= 0.33f && v < 0.66f;
            // Each corner is an L: within the outer third, only the outer eighth of the width or
            // the top eighth of the height is painted.
            const bool corner = (u < 0.33f || u >= 0.66f) && v < 0.33f && (edge < 0.125f || v < 0.125f);
            if (!top && !side && !corner) return BLACK;
            // In every painted piece the smaller of the two distances is under 0.125, so the ridge
            // runs from 0.6 at the outer edge to 1 halfway in and back. Taking the smaller one
            // also joins the two arms of a corner.
            const float ridge = 0.6f + 0.4f * std::sin(MATH_PI * std::min(edge, v) / 0.125f);
            return scaled(tints[n], ridge);
        });
        out.write(numbered("data/gfx/divers/bords_niveau", n), p.png());
    }
}

// A gem's picture: a rounded background in its colour and marks that depend
// on its code.
Picture capsule_symbol(Colour background, int code, int marks)
{
    Picture p(64, 64, false);
    p.paint([&](float u, float v) {
        const float r = radius(u, v);
        const float angle = std::atan2(v - 0.5f, u - 0.5f);
        // Cuts the circle into equal sectors and marks the first 0.35 radians of each; the code
        // turns the whole pattern by 0.37 radians a step. A full turn is a whole number of
        // sectors, so no mark breaks where atan2 jumps.
        const bool mark = r < 0.7f && std::fmod(angle + MATH_PI + code * 0.37f, 2 * MATH_PI / marks) < 0.35f;
        if (r > 0.95f) return BLACK;
        return mark ? WHITE : scaled(background, 1 - r * 0.4f);
    });
    return p;
}

void make_gems(const DataTree& out)
{
    static const Colour gems[] = {{0.9f, 0.1f, 0.2f}, {0.1f, 0.8f, 0.3f}, {0.2f, 0.3f, 0.95f}, {0.95f, 0.85f, 0.2f},
                                  {0.8f, 0.3f, 0.9f}};
    // The files count from 1 and the colours from 0. Codes 81 to 85 give each gem its own turn of
    // the eight marks.
    for (int i = 1; i <= 5; ++i) out.write(numbered("data/gfx/gems/gems", i), capsule_symbol(gems[i - 1], i + 80, 8).png());
}

// Enemy pictures: a creature's body with eyes, and its second look with the
// wings lit, 128 x 128 on black.
void make_enemy_pictures(const DataTree& out)
{
    static const Colour bodies[] = {{0.9f, 0.3f, 0.3f}, {0.3f, 0.9f, 0.4f}, {0.4f, 0.5f, 1.0f},
                                    {1.0f, 0.8f, 0.2f}, {0.8f, 0.3f, 0.9f}, {0.6f, 0.7f, 0.75f}};
    for (int t = 0; t < 6; ++t)
        for (int look = 0; look < 2; ++look) {
            Picture p(128, 128, false);
            p.paint([&](float u, float v) {
                // The body is an ellipse about 0.2 wide and 0.23 high on each side of the centre.
                const float body = std::hypot((u - 0.5f) * 2.2f, (v - 0.5f) * 2.0f);
                const float eye = std::min(std::hypot(u - 0.42f, v - 0.42f), std::hypot(u - 0.58f, v - 0.42f));
                // The eyes lie inside the body, so they must be tested first or the body would
                // cover them.
                if (eye < 0.05f) return WHITE;
                if (body < 0.45f) return scaled(bodies[t], 1.0f - body);
                // These outer quarters are what the wing quads of enemy_plane are mapped to; its
                // body quad takes the middle half. Moving either one means moving the other.
                const bool wing = std::fabs(v - 0.5f) < 0.2f && (u < 0.25f || u > 0.75f);
                return wing ? scaled(bodies[t], look ? 0.9f : 0.5f) : BLACK;
            });
            out.write("data/gfx/buibuis/buibui" + std::to_string(t) + (look ? "_2.png" : ".png"), p.png());
        }
}

// Boss pictures, 256 x 256: an armoured body with a glowing core, and its
// satellites' plating.
void make_boss_pictures(const DataTree& out)
{
    static const Colour armour[] = {{0.7f, 0.2f, 0.2f}, {0.2f, 0.4f, 0.8f}, {0.5f, 0.5f, 0.55f}};
    for (int b = 1; b <= 3; ++b) {
        const Colour tint = armour[b - 1];
        Picture body(256, 256, false);
        body.paint([&](float u, float v) {
            const float r = radius(u, v), a = std::atan2(v - 0.5f, u - 0.5f);
            // The core turns from white to yellow exactly at its edge, as r * 5 reaches 1 at 0.2.
            if (r < 0.2f) return mix(WHITE, {1, 0.8f, 0.2f}, r * 5);
            // The plates form 6, 8 or 10 lobes by boss. The count must stay whole, or a seam would
            // show on the left, where the angle jumps from pi to -pi.
            const float plate = 0.6f + 0.4f * std::cos(a * (4 + 2 * b)) * std::cos(r * 12);
            return scaled(tint, plate);
        });
        out.write("data/gfx/boss/boss" + std::to_string(b) + ".png", body.png());
        Picture sat(256, 256, false);
        sat.paint([&](float u, float v) {
            // Rings about 0.31 of the radius apart, dark where the sine crosses zero.
            const float ring = std::fabs(std::sin(radius(u, v) * 10));
            return scaled(mix(tint, WHITE, 0.3f), 0.4f + 0.6f * ring);
        });
        out.write("data/gfx/boss/boss" + std::to_string(b) + "_sat.png", sat.png());
    }
}

} // namespace

// The painters in this file that need noise seed their own generator, so reordering their calls
// changes no picture.
void make_pictures(const std::filesystem::path& source, const DataTree& out)
{
    make_bricks(source, out);
    make_tiles(out);
    make_paddle_sheet(source, out);
    make_ball_sheet(source, out);
    make_effects(out);
    make_borders(out);
    make_gems(out);
    make_capsules(out);
    make_enemy_pictures(out);
    make_boss_pictures(out);
}
