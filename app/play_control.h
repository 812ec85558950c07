// The play screen: a new game, the loading of each level by its counter, the
// results play reports when a level ends, the all-levels-done and game-over
// screens with the score offer, and the return to the main menu.
#pragma once

#include <string>

constexpr int ALL_DONE_FRAMES = 500;
constexpr int GAME_OVER_FRAMES = 750;
constexpr int LAST_LEVEL_COUNTER = 299;

extern int g_pause;               // play paused with "P"
extern int g_level_load_pending;  // a level is loaded before the next play frame
extern int g_score_qualified;     // the ended game's score entered a high-score table
extern int g_score_sent;          // the score offer was used (or the record sent)
extern std::string g_level_name;  // file name of the level being played

// One frame of the play screen, inside a begun frame.
void play_control_frame();

// The steps of a frame: the new game's values; the load of the level the
// counter names (skipping one counter when its files are missing, ending the
// game as all levels done at the last counter); the end of a level with
// play's result; the end screens.
void play_new_game();
void play_level_load();
void play_level_end(int result);

// Leaves an end-of-game screen for the main menu; `phong_picture` names the
// phong picture reloaded as texture 103.
void play_return_to_menu(const char* phong_picture);

// An end-of-game screen is running.
bool play_end_screen_running();
