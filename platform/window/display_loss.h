// The X server going away under the game (the session ended, the server
// was killed): Xlib's own handler would call exit() from inside a frame,
// running exit handlers beside the music threads and saving nothing. This
// one ends the game cleanly instead, through termination_end_now: a line on
// stderr, the last words (the saves), exit status 1.
#pragma once

// Installs the handler in the X library loaded (by SDL's x11 driver or by
// xlib_load); call before that driver starts. Without that library loaded,
// nothing.
void display_loss_watch();

// What the game says of it on stderr (a line of its own).
inline constexpr char DISPLAY_LOST_LINE[] = "The connection to the display was lost: the game ends";
