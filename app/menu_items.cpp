/*
 * Draws lines of front-end text and hands back the screen box each one covers, so that a caller
 * tests the recorded mouse press against exactly what it has just drawn. The highlight follows the
 * mouse as it is now, while an action follows the place where the press went down. A screen draws
 * and tests its items first and consumes the leftover press last; the main menu here works that
 * way and then switches the global screen number.
 */
#include "app/menu_items.h"

#include "app/game_main.h"
#include "app/screen_help.h"
#include "app/screen_options.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/editor_screen.h"
#include "game/high_scores.h"
#include "game/settings.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "sound/sound_output.h"

namespace {

// Measured in the normal font even for a line drawn highlighted, so neither the box nor the
// centring shifts when the mouse comes over it.
float scaled_width(const char* text) { return float(g_font_menu0.text_width(text)) * menu_scale(); }

MenuBox draw_hoverable(const char* text, float x, float y)
{
    const MenuBox box = {x, y, x + scaled_width(text), y + menu_line_height()};
    BitmapFont& font = menu_box_holds(box, g_mouse_x, g_mouse_y) ? g_font_menu1 : g_font_menu0;
    font.draw_text(x, y, text, menu_scale(), 1.0f, 1.0f, 1.0f);
    return box;
}

bool click_consume(MousePress& press, int& click)
{
    click = 0;
    return press_take(press);
}

}  // namespace

bool menu_box_holds(const MenuBox& box, int x, int y)
{
    // Strict on all four sides: on the edge that two stacked lines share, the mouse is in neither.
    return box.left < float(x) && float(x) < box.right && box.top < float(y) && float(y) < box.bottom;
}

bool menu_box_pressed(const MenuBox& box, MousePress& press)
{
    // A press outside the box is not taken, so it stays there for the items tested after this one.
    return menu_box_holds(box, press.x, press.y) && press_take(press);
}

bool menu_click_consume() { return click_consume(g_left_press, g_left_click); }

bool menu_right_click_consume() { return click_consume(g_right_press, g_right_click); }

float menu_scale() { return float(g_renderer.width) / 1024.0f; }

float menu_line_height() { return float(g_font_menu0.glyph_height) * menu_scale(); }

MenuBox menu_item_centred(const char* text, float y)
{
    return draw_hoverable(text, float(g_renderer.width) / 2 - scaled_width(text) / 2, y);
}

void menu_title_centred(const char* text, float y)
{
    g_font_menu0.draw_text_centred(float(g_renderer.width) / 2, y, text, menu_scale(), 1.0f, 1.0f, 1.0f);
}

MenuBox menu_item_at(const char* text, float x, float y) { return draw_hoverable(text, x, y); }

MenuBox menu_item_centred_at(const char* text, float x, float y)
{
    return draw_hoverable(text, x - scaled_width(text) / 2, y);
}

void menu_click_sound()
{
    if (g_setting_sound_system == 1) sound_play(g_snd_menu, 0);
}

void screen_main_menu()
{
    // Text numbers by row; the cases below are rows, so case 4 is the line drawn from text 5.
    static const int item_texts[7] = {0, 1, 2, 3, 5, 6, 8};
    const float top = float(g_renderer.height) / 2;
    int pressed = -1;
    // The loop runs on after a hit, as the remaining lines still have to be drawn.
    for (int k = 0; k < 7; k++)
        if (menu_box_pressed(menu_item_centred(ui_text(item_texts[k]), top + float(k) * menu_line_height()), g_left_press))
            pressed = k;
    menu_click_consume();
    switch (pressed) {
    case 0:
        g_game_screen = SCREEN_NEW_GAME;
        break;
    case 1:
        g_game_screen = SCREEN_HIGH_SCORES;
        g_score_table_shown = 0;
        break;
    case 2:
        g_game_screen = SCREEN_HELP;
        help_models_load();
        g_help_scroll = 0.0f;
        break;
    case 3:
        g_game_screen = SCREEN_OPTIONS;
        g_options_entry_resolution = g_setting_resolution;
        break;
    case 4:
        g_game_screen = SCREEN_CREDITS;
        break;
    case 5:
        g_game_screen = SCREEN_SCRIPT;
        break;
    case 6:
        g_game_screen = SCREEN_QUIT_CONFIRM;
        g_exit_code = 1;
        break;
    default:
        return;
    }
    menu_click_sound();
}

void main_menu_editor_action()
{
    g_game_screen = SCREEN_LEVEL_EDITOR;
    editor_resources_load();
    menu_click_sound();
}
