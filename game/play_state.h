// State of play beyond the shared records: the effect pools and the values
// the play frame keeps between frames.
#pragma once

// Puts the play state back to its program-start value (called by
// game_state_reset_all).
void play_state_reset();

// Set when a second has passed, a ball is served or a brick is destroyed;
// cleared at the start of each frame. It allows the paddle to climb.
extern int g_rise_check;
// The top edge of the view that the collision setting keeps things below.
extern float g_view_top_edge;

// The shock wave's radius in the last frame, so that a fast-growing ring
// sweeps the band between two frames.
constexpr float WAVE_START_RADIUS = 0.01f;
extern float g_wave_radius_prev;
