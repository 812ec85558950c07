// The game's spine: start-up, the screen loop and shutdown.
#pragma once

enum GameScreen {
    SCREEN_LEAVE = -1,
    SCREEN_MAIN_MENU = 0,
    SCREEN_PLAY = 1,
    SCREEN_HIGH_SCORES = 2,
    SCREEN_CREDITS = 3,
    SCREEN_NEW_GAME = 4,
    SCREEN_QUIT_CONFIRM = 5,
    SCREEN_OPTIONS = 6,
    SCREEN_LEVEL_EDITOR = 7,
    SCREEN_HELP = 11,
    SCREEN_SCRIPT = 36,
    SCREEN_SCRIPT_LIST = 37,
};

extern int g_game_screen;
extern int g_exit_code;    // the leave code of screen -1: 1, or 2 after Escape on the main menu
extern int g_video_failed; // no video device could be made: the program exits with 1
extern int g_all_done_countdown;   // frames left of the all-levels-done screen
extern int g_game_over_countdown;  // frames left of the game-over screen
extern const char* g_mode_names[6];
extern char g_player_name[9];
extern char g_game_name[512];
extern char g_sub_title[512];
// --editor: the main menu's editor action is taken where the menu would
// first show.
extern int g_start_in_editor;

// Test-only: called once per iteration of the screen loop, after the
// message and before the frame, between two frames of the logo intro and of
// the intro pictures, and once per frame of the exit screen; null in the
// program.
extern void (*g_screen_loop_frame_hook)();
// Test-only: called in every front-end frame once the backdrop is drawn, and
// in every frame of the screen loop once the screen is drawn (before the
// cursor); null in the program.
extern void (*g_backdrop_drawn_hook)();
extern void (*g_screen_drawn_hook)();

// Runs the game from start-up to shutdown; the working directory is the
// game folder.
void game_main();

// Reloads the phong texture (103) from the picture at `path`.
void phong_reload(const char* path);

// Loads data/Textes<N>.txt and data/Aide<N>.txt and refreshes g_mode_names.
void language_load(int language);

// The language chosen in the options: its tables, the end-of-game messages
// built again in it, and the player name reset to its default when it still
// held the previous language's default.
void language_switch(int language);

// g_player_name := the current language's default name.
void player_name_default();

// Points g_mode_names at texts 71..76 of the current text table; called
// after every load of the table.
void mode_names_refresh();
