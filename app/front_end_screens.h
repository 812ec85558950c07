// The small screens of the front end, one frame each.
#pragma once

void screen_quit_confirm();
// The in-game quit dialog over the frozen field: yes leaves the game for the
// main menu, no resumes play with the cursor captured and the paddle at rest.
void quit_game_dialog();
void screen_credits();
void screen_high_scores();
void media_removed_draw();
