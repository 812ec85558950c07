// The small screens of the front end, one frame each.
#pragma once

#include "media/text/picture_player.h"

void screen_quit_confirm();
// The in-game quit dialog over the frozen field: yes leaves the game for the
// main menu, no resumes play with the cursor captured and the paddle at rest.
void quit_game_dialog();
void screen_credits();
void screen_high_scores();
void media_removed_draw();
// The second composition of the presentation, once through; the menu again
// when it finishes or is missing.
void screen_script();
// The pictures of the script list one after the other, then the menu.
void screen_script_list();

constexpr int SCRIPT_LIST_CAPACITY = 16;
extern ScreenPicture g_script_list[SCRIPT_LIST_CAPACITY];
extern int g_script_list_count;
extern int g_script_list_index;
