// Values the front end sets and game code reads. They live in the game library
// (which sits below the program's front end) and the front end writes them.
#pragma once

#include <cstdint>
#include <string>

// Number of the level being played.
extern int g_level_number;

// The game mode being played (0 or 1 from the new-game screen, other values
// from a level code), and the mode chosen on the new-game screen, which the
// level codes shown in play and the capsules' spin follow.
extern int g_game_mode;
extern int g_code_mode;

// The 3D display setting, stored inverted: 1 draws the field flat.
extern uint8_t g_setting_3d_off;

// The collision setting: 1 keeps balls, missiles and the beam within the view.
extern uint8_t g_setting_collision;

// 1 draws the paddle from its sprites instead of its 3D model.
extern int g_paddle_sprite_mode;

// The level banner shown as a level starts ("%s %d!" of text 27 and the
// level number), written by the level start.
extern std::string g_level_banner;


// The working directory at start-up ('/' separators), and the editor's three
// personal level folders.
constexpr int PERSONAL_DIR_COUNT = 3;
extern std::string g_start_dir;
extern std::string g_personal_dirs[PERSONAL_DIR_COUNT];

// The user-interface texts by index: heap strings the text reader owns, null
// where the table holds nothing.
constexpr int UI_TEXT_CAPACITY = 256;
extern char* g_texts[UI_TEXT_CAPACITY];
extern int g_text_count;

// Text i, or "" for any index the table does not hold.
const char* ui_text(int i);
