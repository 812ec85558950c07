// The field's back layers: the background tiles' visible rows, the level
// border, and the bricks drawn flat (standing bricks with their damage frames
// and reflections, then breaking bricks fading out).
#pragma once

// Background rows 0..50 of the tile map, 1/12 high each.
constexpr int BACKGROUND_ROWS_DRAWN = 51;

// Whether background row b lies in the band that is drawn: from 0.25 above
// the view top (1.5 above in the tilted look) down to 0.25 below the view.
bool background_row_visible(int b);

// The picture frame of a standing brick: the hits taken since the level was
// loaded, held to 0..4.
int brick_damage_frame(int loaded_hits, int current_hits);
// The picture frame of a breaking brick: its loaded hits - 1, held to 0..4.
int brick_breaking_frame(int loaded_hits);
// The reflection phase of the next unbreakable brick of a row: 0.06 on from
// the previous one, back to 0 once it passes 10.
float reflection_phase_next(float phase);

// The level border around the top and the two sides of the field.
void play_draw_border();
// Both flat brick passes; flags every drawn brick in g_brick_drawn.
void play_draw_bricks_flat();
