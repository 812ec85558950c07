#include "app/front_end_screens.h"

#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "app/menu_backdrop.h"
#include "app/menu_items.h"
#include "app/presentation_screens.h"
#include "app/screen_new_game.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/bricks.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/level_loader.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"

ScreenPicture g_script_list[SCRIPT_LIST_CAPACITY];
int g_script_list_count = 0;
int g_script_list_index = 0;

namespace {

constexpr int FIRST_CREDITS_TEXT = 97;
constexpr float SCRIPT_ALPHA = 0.85f;

// One frame of a picture seen through the backdrop; 1 when it finished.
int script_picture_draw(ScreenPicture& picture)
{
    g_picture_player.alpha = SCRIPT_ALPHA;
    const int finished = g_picture_player.draw(picture);
    g_picture_player.alpha = 1.0f;
    return finished;
}

// Ready to play again from the start.
void picture_rewind(ScreenPicture& picture)
{
    picture.phase = 0.0f;
    picture.tiles_uploaded = 0;
}

enum class Answer { None, Yes, No };

// The question at mid-height with yes and no below it, 60 s either side of the
// centre; it takes every click, and one made on an answer plays the click sound.
Answer yes_no_dialog(int question)
{
    const float s = menu_scale();
    const float w = float(g_renderer.width), h = float(g_renderer.height);
    menu_title_centred(ui_text(question), h / 2);
    const float yes_width = float(g_font_menu0.text_width(ui_text(22))) * s;
    const bool yes = menu_box_pressed(menu_item_at(ui_text(22), w / 2 - 60 * s - yes_width, h / 2 + menu_line_height()),
                                      g_left_press);
    const bool no = menu_box_pressed(menu_item_at(ui_text(23), w / 2 + 60 * s, h / 2 + menu_line_height()),
                                     g_left_press);
    menu_click_consume();
    if (!yes && !no) return Answer::None;
    menu_click_sound();
    return yes ? Answer::Yes : Answer::No;
}

}  // namespace

void screen_quit_confirm()
{
    if (g_keys[VK_ESCAPE] == 1) {
        g_keys[VK_ESCAPE] = 0;
        g_game_screen = SCREEN_LEAVE;
    }
    const Answer answer = yes_no_dialog(21);
    if (answer == Answer::Yes) g_game_screen = SCREEN_LEAVE;
    if (answer == Answer::No) g_game_screen = SCREEN_MAIN_MENU;
}

void quit_game_dialog()
{
    const Answer answer = yes_no_dialog(54);
    if (answer == Answer::Yes) {
        g_quit_dialog = 0;
        if (g_all_done_countdown == 0 && g_game_over_countdown == 0) level_assets_free();
        g_game_screen = SCREEN_MAIN_MENU;
        g_cursor_captured = 0;
        if (g_setting_sound_system == 1) music_request_song(g_songs[SONG_MENU]);
        backdrop_tiles_build();
        brick_meshes_free();
        phong_reload("data/gfx/divers/PHONG.PNG");
        g_all_done_countdown = 0;
        g_game_over_countdown = 0;
        g_new_game = 0;
    } else if (answer == Answer::No) {
        g_quit_dialog = 0;
        g_cursor_captured = 1;
        g_paddle.vx = 0.0f;
        input_recentre_cursor();
    }
}

void screen_credits()
{
    const float s = menu_scale();
    const float w = float(g_renderer.width), h = float(g_renderer.height);
    for (int i = FIRST_CREDITS_TEXT; i < g_text_count && std::strcmp(ui_text(i), "END") != 0; i++) {
        const char* line = ui_text(i);
        const float y = h / 16 + float(i - FIRST_CREDITS_TEXT) * menu_line_height();
        if (static_cast<unsigned char>(line[0]) == 0xB2)
            g_font_menu1.draw_text_centred(w / 2, y, line + 1, s, 1.0f, 1.0f, 1.0f);
        else
            g_font_menu0.draw_text_centred(w / 2, y, line, s, 1.0f, 1.0f, 1.0f);
    }
    const bool back = menu_box_pressed(menu_item_centred(ui_text(9), h - 60 * s), g_left_press);
    menu_click_consume();
    if (back) {
        g_game_screen = SCREEN_MAIN_MENU;
        menu_click_sound();
    }
}

void screen_high_scores()
{
    const float s = menu_scale();
    const float w = float(g_renderer.width), h = float(g_renderer.height);
    const float line = menu_line_height();
    const int shown = g_score_table_shown < 0 || g_score_table_shown > 5 ? 0 : g_score_table_shown;
    const char* title = g_mode_names[shown] ? g_mode_names[shown] : "";
    g_font_menu0.draw_text_centred(w / 2, h / 3 - 2 * line, text_to_upper(title), s, 1.0f, 1.0f, 1.0f);
    for (int r = 0; r < HIGH_SCORE_ROWS; r++) {
        const HighScoreEntry& entry = g_high_scores[shown * HIGH_SCORE_ROWS + r];
        const float y = h / 3 + float(r) * line;
        g_font_menu0.draw_text(w / 4, y, entry.name, s, 1.0f, 1.0f, 1.0f);
        char score[16];
        std::snprintf(score, sizeof score, "%d", entry.score);
        g_font_menu0.draw_text(3 * w / 4 - float(g_font_menu0.text_width(score)) * s, y, score, s, 1.0f, 1.0f, 1.0f);
    }
    const float items_y = h - 60 * s - 3.2f * line;
    const bool next = menu_box_pressed(menu_item_centred_at(ui_text(66), 2 * w / 3, items_y), g_left_press);
    const bool previous = menu_box_pressed(menu_item_centred_at(ui_text(65), w / 3, items_y), g_left_press);
    const bool reset = menu_box_pressed(menu_item_centred(ui_text(47), h - 60 * s - line), g_left_press);
    const bool back = menu_box_pressed(menu_item_centred(ui_text(9), h - 60 * s), g_left_press);
    menu_click_consume();
    if (back) {
        g_game_screen = SCREEN_MAIN_MENU;
        menu_click_sound();
    } else if (reset) {
        highscores_reset();
        menu_click_sound();
    } else if (previous) {
        g_score_table_shown = shown == 0 ? 5 : shown - 1;
    } else if (next) {
        g_score_table_shown = shown == 5 ? 0 : shown + 1;
    }
}

void media_removed_draw() { menu_title_centred(ui_text(55), float(g_renderer.height) / 2); }

void screen_script()
{
    ScreenPicture& composition = g_presentation_compositions[1];
    if (!composition.pixels) {
        g_game_screen = SCREEN_MAIN_MENU;
        return;
    }
    if (!script_picture_draw(composition)) return;
    picture_rewind(composition);
    g_game_screen = SCREEN_MAIN_MENU;
}

void screen_script_list()
{
    if (g_script_list_index < g_script_list_count && g_script_list_index < SCRIPT_LIST_CAPACITY) {
        g_script_list_index += script_picture_draw(g_script_list[g_script_list_index]);
        if (g_script_list_index < g_script_list_count) return;
    }
    g_script_list_index = 0;
    for (ScreenPicture& picture : g_script_list) picture_rewind(picture);
    g_game_screen = SCREEN_MAIN_MENU;
}
