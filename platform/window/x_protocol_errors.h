// X protocol errors (a request on a window, a drawable or any resource that
// does not exist, or that the server refuses): Xlib's own handler prints the
// error and calls exit() from inside the library, running exit handlers
// beside the music threads and saving nothing. This one tells two cases
// apart. The game's window destroyed by another program (as `xdotool
// windowclose` does) leaves the game nothing to draw in, as a lost display
// does: it ends through termination_end_now (a line on stderr, the last words
// = the saves, exit status 1). Any other error is said on stderr, once for
// each kind (its code and request), and the game plays on.
#pragma once

struct SDL_Window;

// Installs the handler in the X library loaded (by SDL's x11 driver or by
// xlib_load); call before that driver starts (SDL's own, set as it starts,
// calls it, and SDL puts back the one it found wherever it sets one for a
// while). Without that library, nothing.
void x_protocol_errors_watch();
// A window the game has made: its X window is one of the game's.
void x_protocol_errors_window_made(SDL_Window* window);
// Before the game destroys the window itself: what its X window's requests
// meet from then is an error like any other.
void x_protocol_errors_window_ending(SDL_Window* window);
