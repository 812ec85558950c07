// The player's input as SDL delivers it to the game's window: pushed on SDL's
// event queue, from which the window stand-in makes its messages.
#pragma once

#include <SDL.h>

#include "fuzz/game/editor_session/layout.h"

void event_move(ScreenPoint at);
// SDL_BUTTON_LEFT or SDL_BUTTON_RIGHT, at the point.
void event_button(ScreenPoint at, int button, bool down);
// Notches away from the player (positive) or towards them.
void event_wheel(int notches);
// A key by its place and the character it types (0 for none); a repeat is
// what a held key sends again.
void event_key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat = false);
// The window losing or regaining the focus.
void event_focus(bool gained);
