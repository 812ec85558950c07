// The new-game screen: the game mode, the player's name and an optional
// level code, and the start of a game.
#pragma once

constexpr int NEW_GAME_FIELD_LENGTH = 8;

extern char g_level_code_text[NEW_GAME_FIELD_LENGTH + 1];
extern int g_code_error;        // an invalid level code: the message waits for a click
extern int g_level_code_used;   // the next new game starts at the code's level with its lives
extern int g_level_code_level;
extern int g_level_code_lives;
extern int g_new_game;          // the next play frame starts a new game
extern int g_quit_dialog;       // the in-game quit dialog is open

// One frame of the new-game screen.
void screen_new_game();
// The click-to-continue message: true, consuming the click, on a click.
bool screen_message_click();
