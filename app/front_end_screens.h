// The small screens of the front end, one frame each.
#pragma once

void screen_quit_confirm();
void screen_credits();
void screen_high_scores();
void media_removed_draw();
