// The level editor's drawing in field units: the border and background
// preview, the bricks, the spawn points and the brick palette.
#pragma once

// The editor's view: 1.55 x 1.55 field units from (-0.5, g_camera_y).
void editor_view_set();
// The border, the background tiles and the grid overlay.
void editor_draw_background();
// Every brick in the visible rows, as the sprite of its type, with its hit
// value when below 50 and a shine when unbreakable.
void editor_draw_bricks();
// The brick type's sprite with its top-left corner at (x, y), sized by its
// footprint (the caller sets the blend).
void editor_draw_brick_type(int type, float x, float y);
// A shadow disc under every spawn point.
void editor_draw_spawn_markers();
// Every spawn's enemy type, turning, at its point.
void editor_draw_spawn_previews();
// The circle around the selected spawn.
void editor_draw_spawn_selection();
// The whole brick picture of the theme beside the grid.
void editor_draw_palette();
// Whether the field point lies inside the palette, and the picture's texture
// coordinates there.
bool editor_palette_uv(float x, float y, float& u, float& v);
// The last brick type in use whose atlas rectangle holds (u, v) strictly
// inside, or -1.
int editor_pick_brick_type(float u, float v);
