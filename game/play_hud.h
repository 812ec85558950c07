// The play screen's last layer, drawn flat over the field: the boss energy
// bar, the lives, the energy and Gigablitz bars with their labels, the score,
// the collected gems, the column of active-bonus icons, the screen fades, the
// level banner and the blinking level code.
#pragma once

#include "engine/view_2d.h"

// The level code's glide to the top-right corner: its centre in pixels and
// its text scale.
extern float g_code_slide_x;
extern float g_code_slide_y;
extern float g_code_slide_scale;

// The view the HUD is laid out on, in field units: its left edge, width, top
// and height.
struct HudAnchors {
    float x0, vw, y0, vh;
};
HudAnchors hud_anchors();

// The boss bar's fill: boss energy over its energy at load, within 0..1.
float hud_boss_bar_fraction(int energy, int energy_start);

// A bar: the bar picture's sprite, cut to the fill, and its rectangle in field
// units.
struct HudBar {
    SpriteQuad sprite;
    float x, y, w, h;
};
HudBar hud_boss_bar(const HudAnchors& a);
HudBar hud_energy_bar(const HudAnchors& a);
HudBar hud_gigablitz_bar(const HudAnchors& a);

// The textures of the active-bonus icons in slot order; returns their count
// (at most HUD_ICON_COUNT).
constexpr int HUD_ICON_COUNT = 14;
int hud_icons_active(int textures[HUD_ICON_COUNT]);

// Icon size and step in pixels, and the column's x, for a target W wide.
struct HudIconColumn {
    int size;
    float step;
    float x;
};
HudIconColumn hud_icon_column(int target_width);

// A full-screen fade: grey level and alpha; alpha 0 draws nothing.
struct HudFade {
    float grey;
    float alpha;
};
HudFade hud_level_fade(int level_fade);
HudFade hud_run_out_fade(int run_out, int jump);

// One frame of the level code's glide towards the top-right corner at half
// scale, for a target W wide.
void hud_code_glide(int target_width);

// Draws the HUD; sets the view flat.
void play_hud_draw();
