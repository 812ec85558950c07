/*
 * Draws the new-game menu for one frame and turns a click or a typed key into changes of the
 * game's globals. The items are drawn and tested first, then the pressed one is acted on, and last
 * a pending key goes to the field being edited. Starting a game only sets values and switches the
 * screen; the play screen does the rest. A rejected level code raises g_code_error, which replaces
 * the menu with a message until a click.
 */
#include "app/screen_new_game.h"

#include <cstdio>
#include <cstring>

#include "app/game_main.h"
#include "app/menu_items.h"
#include "engine/core/input_state.h"
#include "engine/renderer.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_code.h"
#include "game/level_progression.h"
#include "game/main_description.h"
#include "media/text/bitmap_font.h"

char g_level_code_text[NEW_GAME_FIELD_LENGTH + 1] = {};
int g_code_error = 0;
int g_level_code_used = 0;
int g_level_code_level = 0;
int g_level_code_lives = 0;
int g_new_game = 0;
int g_quit_dialog = 0;

namespace {

enum class Field { None, Name, Code };
Field g_editing = Field::None;

enum class Item { None, Start, Mode, Name, Code, Back };

// "label value", with "_" while the field is edited and the cursor blinks on;
// drawn from the left edge of the line without the "_".
MenuBox field_item(const char* label, const char* value, bool edited, float y)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s %s", label, value);
    // The width is taken without the "_", so the text does not shift as the cursor blinks. With
    // g_blink_cycle running from 0 to 100, the cursor shows from 50 on.
    const float width = float(g_font_menu0.text_width(line)) * menu_scale();
    if (edited && g_blink_cycle > 49) std::snprintf(line, sizeof line, "%s %s_", label, value);
    return menu_item_at(line, float(g_renderer.width) / 2 - width / 2, y);
}

void start_game()
{
    if (g_level_code_text[0] != 0) {
        int level = 0;
        int lives = 0;
        int mode = 0;
        // The check fills locals, so a refused code leaves mode, level and lives as they were, and
        // the player stays on this screen. An accepted code also replaces the mode chosen in the
        // menu.
        if (!level_code_check(g_level_code_text, &level, &lives, &mode)) {
            g_code_error = 1;
            g_level_code_text[0] = 0;
            return;
        }
        g_level_code_used = 1;
        g_level_code_level = level;
        g_level_code_lives = lives;
        g_game_mode = mode;
    }
    g_quit_dialog = 0;
    g_level_counter = 1;
    g_game_screen = SCREEN_PLAY;
    g_new_game = 1;
    menu_click_sound();
    g_level_dir = level_dir_of(g_level_folders[0]);
}

void act(Item item)
{
    switch (item) {
    case Item::Start:
        start_game();
        break;
    case Item::Mode:
        g_game_mode = g_game_mode + 1 > 1 ? 0 : g_game_mode + 1;
        menu_click_sound();
        break;
    case Item::Name:
        g_editing = Field::Name;
        g_player_name[0] = 0;
        menu_click_sound();
        break;
    case Item::Code:
        g_editing = Field::Code;
        g_level_code_text[0] = 0;
        menu_click_sound();
        break;
    case Item::Back:
        g_game_screen = SCREEN_MAIN_MENU;
        menu_click_sound();
        break;
    case Item::None:
        break;
    }
}

// One typed key for the edited field: letters are raised, Enter ends the
// editing, Backspace removes the last character.
void type_key(char* field)
{
    if (g_editing == Field::None || g_key_typed != 1) return;
    g_key_typed = 0;
    // Codes above 127 become negative here and so fail the range tests below.
    int c = static_cast<signed char>(g_last_key & 0xFF);
    if (c >= 'a' && c <= 'z') c -= 32;
    const size_t length = std::strlen(field);
    if (c == 13) {
        g_editing = Field::None;
    } else if (c == 8) {
        if (length > 0) field[length - 1] = 0;
    } else if (length < NEW_GAME_FIELD_LENGTH && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
        // A character goes in while the length is below 8, so the last one lands at index 7 and
        // the terminator at 8: both field buffers need nine chars.
        field[length] = char(c);
        field[length + 1] = 0;
        menu_click_sound();
    }
}

}  // namespace

bool screen_message_click()
{
    menu_title_centred(ui_text(83), float(g_renderer.height) / 2);
    return menu_click_consume();
}

void screen_new_game()
{
    // While the message is up the items are neither drawn nor tested, so the click that closes it
    // cannot press one.
    if (g_code_error == 1) {
        if (screen_message_click()) g_code_error = 0;
        return;
    }
    if (++g_blink_cycle > 100) g_blink_cycle = 0;
    const float h = float(g_renderer.height), line = menu_line_height();

    Item pressed = Item::None;
    const auto item = [&pressed](const MenuBox& box, Item shown) {
        if (menu_box_pressed(box, g_left_press)) pressed = shown;
    };
    item(menu_item_centred(ui_text(10), h / 2), Item::Start);
    char mode_line[64];
    std::snprintf(mode_line, sizeof mode_line, "%s %s", ui_text(11), ui_text(g_game_mode == 0 ? 71 : 63));
    item(menu_item_centred(mode_line, h / 2 + line), Item::Mode);
    item(field_item(ui_text(12), g_player_name, g_editing == Field::Name, h / 2 + 2 * line), Item::Name);
    item(field_item(ui_text(82), g_level_code_text, g_editing == Field::Code, h / 2 + 3 * line), Item::Code);
    item(menu_item_centred(ui_text(9), h / 2 + 4 * line), Item::Back);

    // Set before act runs, so a click on the mode line reaches g_code_mode one frame later.
    g_code_mode = g_game_mode;
    menu_click_consume();
    // The click is handled before the key: a key typed in the frame that selects a field goes into
    // that field, after it was emptied.
    act(pressed);
    type_key(g_editing == Field::Code ? g_level_code_text : g_player_name);
}
