// Drawing the paddle: from sprites of the paddle sheet cut into five slices
// (two fixed ends, two stretching pieces and a fixed middle), or from the
// five-piece model whose sides stretch the same way. Also its guns, overlays
// and shadows, the helper paddle and the small paddles of the lives counter.
#pragma once

#include "engine/view_2d.h"

// The scratch result of the slicers, overwritten by every drawing call.
extern SpriteQuad g_paddle_slices[5];

// Five slices of the source: its texture and v range, colour white, and the
// u range cut at the slicer's fractions.
void paddle_slices_make(SpriteQuad out[5], const SpriteQuad& source);            // the edge slices
void paddle_slices_make_segmented(SpriteQuad out[5], const SpriteQuad& source);  // the gun slices
void paddle_slices_make_wide(SpriteQuad out[5], const SpriteQuad& source);       // the wide slices

// The stretch of each of the two middle pieces for a paddle of width w.
float paddle_stretch(float w);

// x and width of the five pieces of a layout.
struct PaddlePieces {
    float x[5];
    float width[5];
};
// The edge layout from x0 with stretch m.
PaddlePieces paddle_edge_layout(float x0, float m);
// The wide layout around a paddle whose edge layout starts at x0: it
// overhangs by 1/30 on each side.
PaddlePieces paddle_wide_layout(float x0, float m);
// The body and edge layouts of a lives-counter paddle centred at x, at zoom z.
PaddlePieces paddle_small_body_layout(float x, float z);
PaddlePieces paddle_small_edge_layout(float x, float z);

// The centre ornament's sprite for a horizontal speed: 10 still, 9 moving
// left, 11 moving right.
int paddle_ornament_sprite(float vx);
// Which of the five guns a gun level shows, as five '0' or '1' characters.
const char* paddle_gun_pattern(int gun_level);

// The player's paddle in look sprite 0..3, as sprites or as the model.
void paddle_draw(int sprite, float alpha, float w);
// A wide overlay, sprite 5..8: sprites, or the model's end caps (and the ice
// block for sprite 7).
void paddle_draw_shine(int sprite, float alpha, float w);
// The guns by g_gun_level, always sprites.
void paddle_draw_guns(float alpha, float w);
// Shadows: the edge and the wide layout at +0.02, +0.02, always sprites.
void paddle_draw_overlay(int sprite, float alpha, float w);
void paddle_draw_overlay_wide(int sprite, float alpha, float w);
// The helper paddle: the edge layout, and its two shadows.
void helper_paddle_draw(int sprite, float alpha, float w);
void helper_paddle_draw_offset(int sprite, float alpha, float w);
void helper_paddle_draw_wide(int sprite, float alpha, float w);
// A small paddle of the lives counter at (x, y), scaled by the view zoom.
void paddle_draw_sprite(float x, float y, int body_sprite, int edge_sprite, float alpha);
