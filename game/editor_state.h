// The level editor's state: what is being edited, the open dialogs and the
// prefix of the level file names it makes.
#pragma once

constexpr int EDITOR_LEVEL_FIRST = 1;
constexpr int EDITOR_LEVEL_LAST = 299;
constexpr int EDITOR_FOLDER_COUNT = 3;
constexpr int EDITOR_PREFIX_SIZE = 512;

extern int g_editor_level;        // 1..299: picks the background preview and the brick theme
extern int g_editor_brick;        // index into g_brick_used
extern int g_editor_folder;       // personal level folder 0..2
extern int g_editor_spawn;        // selected spawn
extern int g_editor_enemy_type;   // type given to new and aimed spawns
extern int g_editor_boss;         // 0..g_boss_count; 0: no boss
extern int g_editor_add_spawn;    // 0 idle, 1 waiting for a click, 2 aiming
extern float g_editor_scroll_speed;
extern float g_editor_spin_clock; // degrees: turns the spawn previews
extern int g_editor_click_timer;  // frames left of the double-click window
extern int g_editor_load_open;
extern int g_editor_save_open;
extern int g_editor_confirm_open;
extern int g_editor_list_scroll;  // first file name shown by the load dialog

// UI text 27, copied by the text loader: level files the editor names are
// this prefix, the level number and ".niv".
extern char g_level_name_prefix[EDITOR_PREFIX_SIZE];

// Whether any of the three dialogs is open.
bool editor_dialog_open();
