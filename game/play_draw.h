// The play screen's drawing: the background tiles and the field's layers.
#pragma once

// The background tiles behind the field.
void play_draw_background();
// The field's layers, from the brick shadows to the HUD.
void play_draw_field();
