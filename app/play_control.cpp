/*
 * Carries a game from its first level to the end screens, one step per frame, steered by global
 * flags and countdowns. A new game asks for a level load, a load that succeeds lets frames be
 * played, and a frame that ends the level frees it and either asks for the next load or starts the
 * game-over countdown. While an end countdown is above zero no play step runs; its screen offers
 * the score and at zero goes back to the menu.
 */
#include "app/play_control.h"

#include <cstdio>

#include "app/end_message.h"
#include "app/front_end_screens.h"
#include "app/game_main.h"
#include "app/menu_backdrop.h"
#include "app/menu_items.h"
#include "app/score_record.h"
#include "app/screen_new_game.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/bricks.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_loader.h"
#include "game/level_progression.h"
#include "game/level_start.h"
#include "game/play_frame.h"
#include "game/play_frozen.h"
#include "game/settings.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_timer.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"
#include "sound/sound_output.h"

int g_pause = 0;
int g_level_load_pending = 0;
int g_score_qualified = 0;
int g_score_sent = 0;
std::string g_level_name;

namespace {

constexpr int TEXT_ALL_DONE = 28;
constexpr int TEXT_GAME_OVER = 44;
constexpr int TEXT_GAME_OVER_LABEL = 45;
constexpr int TEXT_SCORE = 48;
constexpr int TEXT_SCORE_OFFER = 64;
constexpr int TEXT_CLICK_TO_LEAVE = 77;
constexpr int TEXT_ALL_DONE_LINES = 78;  // 78..81
constexpr int TEXT_SCORE_SENT = 94;
constexpr int MUSIC_FADE_FRAMES = 70;
constexpr int ONLINE_SCORES_AUTOMATIC = 0;
constexpr int ONLINE_SCORES_ASK = 1;
constexpr int SENDING_GAME_MODE = 0;
constexpr int OFFERING_GAME_MODES = 3;

bool sound_on() { return g_setting_sound_system == 1; }

void score_enter()
{
    // A negative result means that the score did not enter the table. A new entry also clears the
    // sent mark, so that it can be offered.
    if (highscores_insert(g_game_mode, g_score, g_player_name) >= 0) {
        g_score_qualified = 1;
        g_score_sent = 0;
    }
}

// The level file of counter c exists (its name goes to `name`).
bool level_exists(int counter, std::string& name)
{
    const int n = level_counter_to_file(counter);
    // Negative numbers stand for bonus levels: -1 is bonus file 0, -2 is bonus file 1.
    return n >= 0 ? level_file_find(n, name) != 0 : level_file_find_bonus(-1 - n, name) != 0;
}

void all_done_start()
{
    end_message_setup(ui_text(TEXT_ALL_DONE), 1);
    g_all_done_countdown = ALL_DONE_FRAMES;
    g_level_load_pending = 0;
    score_enter();
}

void level_counter_skip()
{
    // Unless the game ends here, the load stays pending and the next frame tries the next counter,
    // so each frame skips one level that is not there.
    ++g_level_counter;
    if (g_level_counter >= LAST_LEVEL_COUNTER) all_done_start();
}

// Only game mode 0 sends a record; the other modes mark the offer as used.
void score_send()
{
    if (g_game_mode == SENDING_GAME_MODE) score_submit_background(g_player_name, "EASY", g_score, 0);
    g_score_sent = 1;
}

void score_offer(float s, float h)
{
    // Called on each frame of an end screen; the sent mark makes the automatic setting send on the
    // first of them only.
    if (g_score_qualified != 1 || g_game_mode >= OFFERING_GAME_MODES || g_score_sent != 0) return;
    if (g_setting_online_scores == ONLINE_SCORES_ASK) {
        if (menu_box_pressed(menu_item_centred(ui_text(TEXT_SCORE_OFFER), h - 40 * s), g_left_press)) score_send();
    } else if (g_setting_online_scores == ONLINE_SCORES_AUTOMATIC) {
        score_send();
    }
}

void score_line(float s, float w, float y)
{
    if (g_score_qualified != 1) return;
    g_cursor_captured = 0;
    char line[600];
    std::snprintf(line, sizeof line, "%s %d", ui_text(TEXT_SCORE), g_score);
    g_font_big.draw_text_centred(w / 2, y, line, s, 1.0f, 1.0f, 1.0f);
}

void score_sent_line(float s, float h)
{
    if (g_score_sent == 1) menu_title_centred(ui_text(TEXT_SCORE_SENT), h - 40 * s);
}

void music_fade_near_end(int frames_left)
{
    if (frames_left < MUSIC_FADE_FRAMES && sound_on()) music_set_fade(1);
}

void all_done_screen(float s, float w, float h)
{
    --g_all_done_countdown;
    end_message_draw(1);
    score_line(s, w, h / 2 + 100 * s);
    score_offer(s, h);
    const float lines_y = float(int(g_renderer.height) * 4 / 5);
    for (int k = 0; k < 4; ++k)
        g_font_main.draw_text_centred(w / 2, lines_y + 25 * s * float(k), ui_text(TEXT_ALL_DONE_LINES + k), s, 1.0f,
                                      1.0f, 1.0f);
    Sleep(1);
    music_fade_near_end(g_all_done_countdown);
    score_sent_line(s, h);
    if (g_all_done_countdown == 0) play_return_to_menu("data/gfx/divers/phong.png");
}

void game_over_screen(float s, float w, float h)
{
    --g_game_over_countdown;
    end_message_draw(0);
    g_font_game.draw_text(w / 2 - 100 * s, h / 2 + 100 * s, ui_text(TEXT_GAME_OVER_LABEL), s, 1.0f, 0.0f, 0.0f);
    char digit[16];
    // Counts from 9 down to 1: just under GAME_OVER_FRAMES the integer division gives 8, and at 0
    // it gives 0.
    std::snprintf(digit, sizeof digit, "%d", g_game_over_countdown * 9 / GAME_OVER_FRAMES + 1);
    g_font_menu0.draw_text(w / 2 + 30 * s, h / 2 + 96 * s, digit, s, 1.0f, 0.0f, 0.0f);
    g_font_menu0.draw_text_centred(w / 2, 5 * h / 6, ui_text(TEXT_CLICK_TO_LEAVE), s, 1.0f, 1.0f, 1.0f);
    score_line(s, w, h / 2 + 180 * s);
    // Has to come before the click is consumed below: in the other order a click on the offer
    // would only leave the screen.
    score_offer(s, h);
    score_sent_line(s, h);
    Sleep(1);
    if (menu_click_consume()) {
        // The click ends this screen only: the menu must not act on it too.
        play_return_to_menu("data/gfx/divers/phong.png");
        return;
    }
    music_fade_near_end(g_game_over_countdown);
    if (g_game_over_countdown == 0) play_return_to_menu("data/gfx/divers/phong.png");
}

void play_step()
{
    if (g_key_typed == 1 && g_key_repeat == 0 && g_last_key == 'P') {
        g_key_typed = 0;
        g_pause = g_pause ? 0 : 1;
        input_recentre_cursor();
    }
    int result = PLAY_CONTINUE;
    // While frozen, result stays PLAY_CONTINUE, so no level end is handled during a pause or
    // behind the quit dialog.
    if (g_pause == 0 && g_quit_dialog == 0 && g_media_removed == 0)
        result = play_frame();
    else
        play_frozen_frame();
    if (g_quit_dialog == 1) quit_game_dialog();
    if (result != PLAY_CONTINUE) play_level_end(result);
}

} // namespace

void play_new_game()
{
    // Gives up the texture ids that the level will reuse; play_return_to_menu builds the tiles
    // again.
    backdrop_tiles_free();
    game_values_new();
    g_pause = 0;
    g_level_counter = 1;
    g_level_load_pending = 1;
    g_all_done_countdown = 0;
    g_new_game = 0;
    g_score_qualified = 0;
    // Comes after the default counter, which would otherwise overwrite the level the code asks
    // for. Clearing the mark makes the code count for this game only.
    if (g_level_code_used == 1) {
        g_lives = g_level_code_lives;
        g_level_counter = g_level_code_level;
        g_level_code_used = 0;
    }
}

void play_level_load()
{
    const int n = level_counter_to_file(g_level_counter);
    bool found;
    if (n >= 0) {
        found = level_file_find(n, g_level_name) != 0;
    } else {
        // A bonus level is played only between two levels that exist.
        std::string neighbour;
        // The bonus file is looked up only when the level before it exists, and g_level_name is
        // written by that lookup alone; the neighbours' names are thrown away.
        found = level_exists(g_level_counter - 1, neighbour) && level_file_find_bonus(-1 - n, g_level_name) != 0 &&
                level_exists(g_level_counter + 1, neighbour);
    }
    if (!found) {
        level_counter_skip();
        return;
    }
    level_start(g_level_name.c_str(), g_level_dir.c_str(), n < 0);
    g_level_load_pending = 0;
    g_all_done_countdown = 0;
}

void play_level_end(int result)
{
    level_assets_free();
    switch (result) {
    case PLAY_GAME_OVER:
        if (sound_on()) sound_play(g_snd_game_over, 0);
        end_message_setup(ui_text(TEXT_GAME_OVER), 0);
        g_game_over_countdown = GAME_OVER_FRAMES;
        score_enter();
        return;  // the points still pending are lost
    case PLAY_LEVEL_WARP:
        g_level_counter = g_level_warp;
        break;
    case PLAY_FIVE_GEMS:
        g_level_counter += 4;
        break;
    case PLAY_PREVIOUS_LEVEL:
        // The counter is already one past the level just played: after level 7 it is 8, so -2
        // leads to level 6 and the +4 above to level 12. After level 1 it would give 0, which the
        // limit below turns into 1.
        g_level_counter -= 2;
        break;
    default:
        break;  // the counter already names the next level
    }
    if (g_level_counter < 1) g_level_counter = 1;
    g_score += g_pending_points;
    g_pending_points = 0;
    g_level_load_pending = 1;
}

void play_return_to_menu(const char* phong_picture)
{
    // Both countdowns go to 0, since a click can leave the game-over screen early and a running
    // one would keep play_step blocked.
    g_all_done_countdown = 0;
    g_game_over_countdown = 0;
    g_game_screen = SCREEN_MAIN_MENU;
    g_cursor_captured = 0;
    end_message_free();
    if (sound_on()) music_request_song(g_songs[SONG_MENU]);
    backdrop_tiles_build();
    brick_meshes_free();
    phong_reload(phong_picture);
}

bool play_end_screen_running() { return g_all_done_countdown > 0 || g_game_over_countdown > 0; }

void play_control_frame()
{
    // These are separate tests, not alternatives: a new game can load its level and play its first
    // frame in a single call. If no level file is found the step is left out, because the load is
    // still pending or the all-done countdown has begun.
    if (g_new_game == 1) play_new_game();
    if (g_level_load_pending == 1) play_level_load();
    if (g_level_load_pending == 0 && !play_end_screen_running()) play_step();

    const float s = float(g_renderer.width) / 1024.0f;
    const float w = float(g_renderer.width), h = float(g_renderer.height);
    // Tested after the step, so the game-over screen shows in the very frame that ended the game.
    if (g_all_done_countdown > 0)
        all_done_screen(s, w, h);
    else if (g_game_over_countdown > 0)
        game_over_screen(s, w, h);
}
