// The paddle's slices, layouts and sprite drawing.
#include "game/paddle_draw.h"

#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/paddle_model.h"
#include "game/sprite_sheets.h"

#include <algorithm>
#include <cmath>

// Draws the player's paddle, its guns and shadows, the helper paddle and the small counter
// paddles, mostly by cutting one sprite into five u slices and laying them side by side, so that a
// wider paddle stretches just the second and fourth. A slicer fills this shared array, a layout
// gives each piece its x and width, and the pieces are drawn at once, because the next slicing
// overwrites the array. The player's look and shine go to the 3D model instead when it is in use,
// and both finish by resetting the cull and blend states.
SpriteQuad g_paddle_slices[5] = {};

namespace {

constexpr float PADDLE_HEIGHT = 0.06f;
constexpr float EDGE_CAP = 1.0f / 120.0f;
constexpr float WIDE_CAP = 1.0f / 24.0f;
constexpr float MIDDLE = 7.0f / 120.0f;
constexpr int SPRITE_GUNS = 12;

using Cuts = float[5];

// The cuts are fractions of the source's own u range, so a sprite is cut alike wherever it lies on
// its sheet: with u from 0.2 to 0.8, a cut at 0.25 lands at 0.35. Neighbouring cuts need not meet,
// which lets a slicer leave parts out. Fading comes from the alpha given at draw time, not from
// the slice colour.
void slices_cut(SpriteQuad out[5], const SpriteQuad& source, const Cuts& starts, const Cuts& ends)
{
    const float span = source.u_right - source.u_left;
    for (int i = 0; i < 5; ++i) {
        out[i] = source;
        out[i].r = out[i].g = out[i].b = out[i].a = 1.0f;
        out[i].u_left = source.u_left + starts[i] * span;
        out[i].u_right = source.u_left + ends[i] * span;
    }
}

// Pieces: a cap, a stretch, the middle, a stretch and a cap.
PaddlePieces pieces_layout(float start, float cap, float middle, float stretch)
{
    PaddlePieces p;
    const float widths[5] = {cap, stretch, middle, stretch, cap};
    float x = start;
    for (int i = 0; i < 5; ++i) {
        p.x[i] = x;
        p.width[i] = widths[i];
        x += widths[i];
    }
    return p;
}

const SpriteQuad& paddle_sprite(int k)
{
    // An index outside the table is pulled to its nearest end, so -1 gives sprite 0 instead of a
    // read out of bounds.
    return g_paddle_sprites[std::clamp(k, 0, PADDLE_SPRITE_COUNT - 1)];
}

void pieces_draw(const PaddlePieces& pieces, const SpriteQuad slices[5], float y, float h, float alpha)
{
    for (int i = 0; i < 5; ++i)
        g_view2d.draw_sprite_alpha(slices[i], pieces.x[i], y, pieces.width[i], h, alpha);
}

void edge_draw(int sprite, float x0, float y, float alpha, float w)
{
    paddle_slices_make(g_paddle_slices, paddle_sprite(sprite));
    pieces_draw(paddle_edge_layout(x0, paddle_stretch(w)), g_paddle_slices, y, PADDLE_HEIGHT, alpha);
}

void wide_draw(int sprite, float x0, float y, float alpha, float w)
{
    paddle_slices_make_wide(g_paddle_slices, paddle_sprite(sprite));
    pieces_draw(paddle_wide_layout(x0, paddle_stretch(w)), g_paddle_slices, y, PADDLE_HEIGHT, alpha);
}

float paddle_left(float w)
{
    return g_paddle.x - 0.05f * w;
}

float paddle_top()
{
    return g_paddle.y + g_paddle.y_offset;
}

float small_stretch(float z)
{
    // A small paddle is 0.05 * z wide, and the two stretches share what the caps and the middle
    // leave. At z = 1 that is (0.05 - 0.0375) / 2 = 0.00625, half the stretch of a full paddle of
    // width 1.
    return std::max((0.05f * z - 2.0f * z / 240.0f - 7.0f * z / 240.0f) / 2.0f, 0.0f);
}

bool model_drawn()
{
    return g_paddle_sprite_mode == 0 && paddle_model_ready();
}

void paddle_states_end()
{
    // The model's look turns blending off and both model forms cull clockwise, so these two states
    // are put back before later drawing.
    g_renderer.set_state(StateCategory::Cull, CullCode::CounterClockwise);
    g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
}

}  // namespace

void paddle_slices_make(SpriteQuad out[5], const SpriteQuad& source)
{
    // These are the edge layout's proportions at width 1: 1/12, 1/8, 7/12, 1/8 and 1/12 of a total
    // of 0.1. Change the cuts and the layout widths together, or the fixed pieces look squeezed.
    static const Cuts starts = {0.0f, 1.0f / 12.0f, 5.0f / 24.0f, 19.0f / 24.0f, 11.0f / 12.0f};
    static const Cuts ends = {1.0f / 12.0f, 5.0f / 24.0f, 19.0f / 24.0f, 11.0f / 12.0f, 1.0f};
    slices_cut(out, source, starts, ends);
}

void paddle_slices_make_segmented(SpriteQuad out[5], const SpriteQuad& source)
{
    // The two stretching ranges, 1/12 to 5/24 and 19/24 to 11/12, are left out, and the middle is
    // split in three, giving one slice per gun.
    static const Cuts starts = {0.0f, 5.0f / 24.0f, 5.0f / 12.0f, 7.0f / 12.0f, 11.0f / 12.0f};
    static const Cuts ends = {1.0f / 12.0f, 5.0f / 12.0f, 7.0f / 12.0f, 19.0f / 24.0f, 1.0f};
    slices_cut(out, source, starts, ends);
}

void paddle_slices_make_wide(SpriteQuad out[5], const SpriteQuad& source)
{
    // At width 1 the wide layout spans 1/6, of which a 1/24 cap is 0.25, a 0.0125 stretch 0.075
    // and the 7/120 middle 0.35.
    static const Cuts starts = {0.0f, 0.25f, 0.325f, 0.675f, 0.75f};
    static const Cuts ends = {0.25f, 0.325f, 0.675f, 0.75f, 1.0f};
    slices_cut(out, source, starts, ends);
}

float paddle_stretch(float w)
{
    // The whole paddle is 0.1 * w wide, and its caps and middle take 0.075 of that. So w = 1 gives
    // 0.0125 and w = 2 gives 0.0625, while at 0.75 or less the stretch stays 0 instead of turning
    // negative.
    return std::max((0.1f * w - 1.0f / 60.0f - 7.0f / 120.0f) / 2.0f, 0.0f);
}

PaddlePieces paddle_edge_layout(float x0, float m)
{
    return pieces_layout(x0, EDGE_CAP, MIDDLE, m);
}

PaddlePieces paddle_wide_layout(float x0, float m)
{
    // The larger cap ends at x0 - 1/30 + 1/24 = x0 + 1/120, exactly where the edge layout's cap
    // ends, so with the same m the inner three pieces of both layouts coincide.
    return pieces_layout(x0 - 1.0f / 30.0f, WIDE_CAP, MIDDLE, m);
}

PaddlePieces paddle_small_body_layout(float x, float z)
{
    return pieces_layout(x - 0.025f * z, z / 240.0f, 7.0f * z / 240.0f, small_stretch(z));
}

PaddlePieces paddle_small_edge_layout(float x, float z)
{
    // The overhang works as in the wide layout: z/48 - z/60 leaves z/240, the width of the body's
    // cap.
    return pieces_layout(x - 0.025f * z - z / 60.0f, z / 48.0f, 7.0f * z / 240.0f, small_stretch(z));
}

int paddle_ornament_sprite(float vx)
{
    if (std::fabs(vx) < 0.00001f)
        return 10;
    return vx < 0.0f ? 9 : 11;
}

const char* paddle_gun_pattern(int gun_level)
{
    switch (gun_level) {
    case 1: return "00100";
    case 2: return "01010";
    case 3: return "01110";
    case 4: return "11011";
    // Levels outside 1 to 4, zero included, show all five, so whether guns appear at all is up to
    // the caller.
    default: return "11111";
    }
}

void paddle_draw(int sprite, float alpha, float w)
{
    if (model_drawn()) {
        paddle_model_draw_look(sprite, alpha, w);
    } else {
        const float x0 = paddle_left(w);
        edge_draw(sprite, x0, paddle_top(), alpha, w);
        const SpriteQuad& ornament = paddle_sprite(paddle_ornament_sprite(g_paddle.vx));
        // The offset centres the ornament on the middle piece: 1/48 plus half of 1/30 equals 1/120
        // plus half of 7/120, both 0.0375.
        g_view2d.draw_sprite_alpha(ornament, x0 + paddle_stretch(w) + 1.0f / 48.0f, paddle_top(), 1.0f / 30.0f,
                                   PADDLE_HEIGHT, alpha);
    }
    paddle_states_end();
}

void paddle_draw_shine(int sprite, float alpha, float w)
{
    if (model_drawn())
        paddle_model_draw_shine(sprite, alpha, w);
    else
        wide_draw(sprite, paddle_left(w), paddle_top(), alpha, w);
    paddle_states_end();
}

void paddle_draw_guns(float alpha, float w)
{
    const char* pattern = paddle_gun_pattern(g_gun_level);
    const float m = paddle_stretch(w);
    const float x0 = paddle_left(w);
    // The outer guns sit on the caps and the inner three each take a third of the middle, 7/360.
    // With x0 = 0 and w = 1 they start at about 0, 0.0208, 0.0403, 0.0597 and 0.0917.
    const float xs[5] = {x0, x0 + m + 1.0f / 120.0f, x0 + m + 1.0f / 36.0f, x0 + m + 17.0f / 360.0f,
                         x0 + 2.0f * m + 1.0f / 15.0f};
    const float widths[5] = {1.0f / 120.0f, 7.0f / 360.0f, 7.0f / 360.0f, 7.0f / 360.0f, 1.0f / 120.0f};
    paddle_slices_make_segmented(g_paddle_slices, paddle_sprite(SPRITE_GUNS));
    for (int i = 0; i < 5; ++i)
        if (pattern[i] == '1')
            g_view2d.draw_sprite_alpha(g_paddle_slices[i], xs[i], paddle_top() - 0.005f, widths[i], PADDLE_HEIGHT,
                                       alpha);
}

void paddle_draw_overlay(int sprite, float alpha, float w)
{
    edge_draw(sprite, paddle_left(w) + SHADOW_OFFSET, paddle_top() + SHADOW_OFFSET, alpha, w);
}

void paddle_draw_overlay_wide(int sprite, float alpha, float w)
{
    wide_draw(sprite, paddle_left(w) + SHADOW_OFFSET, paddle_top() + SHADOW_OFFSET, alpha, w);
}

void helper_paddle_draw(int sprite, float alpha, float w)
{
    edge_draw(sprite, g_helper_paddle.x - 0.05f * w, g_helper_paddle.y, alpha, w);
}

void helper_paddle_draw_offset(int sprite, float alpha, float w)
{
    edge_draw(sprite, g_helper_paddle.x - 0.05f * w + SHADOW_OFFSET, g_helper_paddle.y + SHADOW_OFFSET, alpha, w);
}

void helper_paddle_draw_wide(int sprite, float alpha, float w)
{
    wide_draw(sprite, g_helper_paddle.x - 0.05f * w + SHADOW_OFFSET, g_helper_paddle.y + SHADOW_OFFSET, alpha, w);
}

void paddle_draw_sprite(float x, float y, int body_sprite, int edge_sprite, float alpha)
{
    const float z = g_view_zoom;
    const float h = 0.03f * g_view_height;
    // Here x is the paddle's centre but y its top edge. The body is drawn before the slices are
    // refilled for the edge, which then lies over it.
    paddle_slices_make(g_paddle_slices, paddle_sprite(body_sprite));
    pieces_draw(paddle_small_body_layout(x, z), g_paddle_slices, y, h, alpha);
    paddle_slices_make_wide(g_paddle_slices, paddle_sprite(edge_sprite));
    pieces_draw(paddle_small_edge_layout(x, z), g_paddle_slices, y, h, alpha);
}
