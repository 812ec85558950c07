// The game's main description, "data/scripts/SCRIPTPRINCIPAL.TXT": where the
// enemy, boss, background and brick files are and how many there are, and the
// level folders. Read once at start-up; the values live for the whole run.
#pragma once

#include "script/description_file.h"

constexpr int LEVEL_FOLDER_COUNT = 6;
constexpr int ENEMY_TYPE_LIMIT = 32;
constexpr int BRICK_THEME_LIMIT = 20;

extern int g_enemy_type_count;
extern char* g_enemy_file_prefix;       // enemy type file n: "%s%d.txt"
extern int g_boss_count;
extern char* g_boss_file_prefix;        // boss file b: "%s%d.txt"
extern int g_bonus_file_count;          // bonus level files a game cycles through
extern int g_background_set_count;
extern char* g_background_prefix;       // background set file s: "%s%d.txt"
extern int g_border_count;
extern char* g_brick_picture_prefix_2d;  // theme picture "%s%d_%d.png" of theme and frame
extern int g_brick_theme_count_2d;
extern char* g_brick_picture_prefix_3d;
extern int g_brick_theme_count_3d;
extern char* g_level_folders[LEVEL_FOLDER_COUNT];  // the first is the level folder under "data/"

extern const char* const MAIN_DESCRIPTION_PATH;

// The schema of the main description. Its text rows point at a scratch table
// that main_description_adopt_texts moves into the globals.
const SchemaEntry* main_description_schema();
// Reads the main description and validates it. A missing file leaves the
// previous values.
void main_description_read();
// Moves the texts the last read set into the globals, freeing those replaced.
void main_description_adopt_texts();
// Brings every count into the range its users need: at least 2 background
// sets, at least 1 border and 1 bonus file, 0..32 enemy types, 0..20 themes.
void main_description_validate();
// Frees every text and puts the start-up values back.
void main_description_reset();
