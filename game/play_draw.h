// The play screen's drawing: the background tiles and the field's layers.
#pragma once

// Counts 0..100 on every drawn background and field; the level editor blinks
// by it.
extern int g_blink_counter;
// One step of g_blink_counter, back to 0 above 100.
void blink_counter_advance();

// The background tiles behind the field. The caller has set the view.
void play_draw_background();
// The bricks' drop shadows (the field's first layer), from the overlay
// picture as texture 7 holds it.
void play_draw_shadow_overlay();
// The field's layers, from the brick shadows to the HUD. The caller has set
// the view and the perspective. Ends with the field drawn flat.
void play_draw_field();
