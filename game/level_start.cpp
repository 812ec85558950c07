/*
 * Sets the values a new game begins with and starts single levels, all through the shared game
 * globals. Starting a level takes the banner, the level number and the song from the level
 * counter, loads the assets between two music fade calls and then moves the counter on. Whatever
 * follows the load runs even when the load fails, so the returned value is the caller's only sign
 * of it.
 */
#include "game/level_start.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"

namespace {

constexpr int LEVEL_BANNER_TEXT = 27;
constexpr int LEVEL_SONG_COUNT = 5;

} // namespace

void game_values_new()
{
    g_extra_life_score = 100000;
    g_lives = 3;
    g_score = 0;
    std::fill(std::begin(g_gems), std::end(g_gems), 0);
    g_level_jump = 0;
    g_run_out = 0;
    g_level_fade = 0;
}

bool level_start(const char* name, const char* folder, bool bonus)
{
    std::snprintf(g_level_banner, sizeof g_level_banner, "%s %d!", ui_text(LEVEL_BANNER_TEXT), g_level_counter);
    g_level_number = g_level_counter;
    g_bonus_level = bonus ? 1 : 0;
    if (g_setting_sound_system == 1) {
        music_set_fade_step(0.01f);
        music_set_fade(1);
    }
    const bool loaded = level_assets_load(name, folder);
    if (g_setting_sound_system == 1) {
        // The boss field belongs to the level just loaded, so the song is chosen after the load.
        // Without a boss, counter 7 picks SONG_LEVEL0 + 2.
        music_request_song(g_level.boss != 0 ? g_songs[SONG_BOSS] : g_songs[SONG_LEVEL0 + g_level_counter % LEVEL_SONG_COUNT]);
        music_set_fade(2);
    }
    // Raised only now, since the banner, level number and song above need the counter of the level
    // being started.
    ++g_level_counter;
    timer_reset();
    g_cursor_captured = 1;
    g_mouse_x = 320;
    g_mouse_y = 240;
    g_level_banner_timers[0] = 6 * g_frame_rate;
    g_level_banner_timers[1] = 25 * g_frame_rate;
    return loaded;
}
