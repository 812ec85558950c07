// Reset of the play state.
#include "game/play_state.h"

#include "engine/core/frame_timer.h"
#include "game/front_end_values.h"
#include "game/particles.h"
#include "game/thunder.h"

int g_rise_check = 0;
float g_view_top_edge = 0.0f;
float g_wave_radius_prev = WAVE_START_RADIUS;

// The three values defined here go back to their initial values, so that play after a reset starts
// as it does at program start.
void play_state_reset()
{
    particles_clear();
    thunderbolts_clear();
    g_rise_check = 0;
    g_view_top_edge = 0.0f;
    g_wave_radius_prev = WAVE_START_RADIUS;
    g_setting_collision = 0;
    g_paddle_sprite_mode = 0;
    g_timer_elapsed_ms = 0;
    g_second_tick = 0;
}
