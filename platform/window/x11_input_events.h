// The buttons and the focus of the game's windows under SDL's x11 driver,
// taken from X's own events as SDL reads them rather than from SDL's.
//
// SDL drops the pointer's grab when its window loses the focus: a button
// held then comes up over whichever window is under the pointer, SDL never
// hears of its release and keeps the button down, and the button's next
// press, no change to what SDL holds, is dropped. X's own events (which SDL
// hands on, each as it reads it, as SDL_SYSWMEVENT) know no such state, and
// come in X's order: a press, the focus going and coming back are seen as
// X saw them. SDL also passes over the keyboard coming to a window because
// the pointer is in it (the focus being the pointer's root): on a desktop
// without a window manager that is how the keyboard comes back once a
// window that took it goes; nor does a click there move the focus, unless
// the window clicked takes it.
#pragma once

union SDL_Event;
struct SDL_SysWMmsg;
struct SDL_Window;

// A window the game has made: when it is an X window, its buttons and its
// focus are taken from X's events from now on.
void x11_input_window_made(SDL_Window* window);
// The window is about to be destroyed: X's events no longer name it.
void x11_input_window_ending(SDL_Window* window);
// Whether the buttons and the focus of the SDL window are taken from X's
// events (SDL's own events for them are then passed over).
bool x11_input_follows(SDL_Window* window);
// The SDL event an X event of such a window stands for (what the stand-in
// reads of it: its kind, window, button and point): one of the three
// buttons going down or up, or the keyboard coming to the window or going
// from it (the focus gained or lost, once each way); false for any other.
bool x11_input_event(const SDL_SysWMmsg& message, SDL_Event* event);
// A press of one of the three buttons on such a window that does not hold
// the keyboard, where no window manager runs (which would give it the focus
// on a click): the window takes the focus, and `event` is the focus gained
// that goes before the press, as a manager's does. False, the focus left as
// it was, for any other event, or when the server kept it elsewhere.
bool x11_input_click_focus(const SDL_SysWMmsg& message, SDL_Event* event);
