/*
 * Gives the shared globals their starting values and guards look-ups in the text table.
 */
#include "game/front_end_values.h"

int g_level_number = 1;
int g_game_mode = 0;
int g_code_mode = 0;
uint8_t g_setting_3d_off = 0;
uint8_t g_setting_collision = 0;
int g_paddle_sprite_mode = 0;
std::string g_level_banner;
std::string g_start_dir;
std::string g_personal_dirs[PERSONAL_DIR_COUNT];
char* g_texts[UI_TEXT_CAPACITY] = {};
int g_text_count = 0;

// Tests the capacity, not g_text_count; the null check catches unfilled slots.
const char* ui_text(int i)
{
    if (i < 0 || i >= UI_TEXT_CAPACITY || g_texts[i] == nullptr) return "";
    return g_texts[i];
}
