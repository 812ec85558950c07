// The frozen frame.
#include "game/play_frozen.h"

#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "game/game_state.h"
#include "game/particles.h"
#include "game/play_frame.h"
#include "game/thunder.h"

void play_frozen_frame()
{
    g_frame_factor = play_frame_factor_hold(timer_frame_factor());
    play_camera_update(false);
    // The drawing leaves trails and counts some effects down; a paused game
    // keeps them as they were.
    const int particles = g_particle_count;
    const int wall_timer = g_wall_timer;
    const int wall_blink = g_wall_blink;
    const int thunder_cursor = g_thunder_cursor;
    play_frame_draw();
    g_particle_count = particles;
    g_wall_timer = wall_timer;
    g_wall_blink = wall_blink;
    g_thunder_cursor = thunder_cursor;
    g_cursor_captured = 0;
}
