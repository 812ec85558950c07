#include "platform/window/x11_input_events.h"

#include <SDL.h>

#include "platform/window/x11_window_info.h"

namespace {

// The game's X windows and the SDL windows showing them; a null SDL window
// is a free place.
struct FollowedWindow {
    SDL_Window* sdl;
    unsigned long x_window;
};
constexpr int FOLLOWED_MAX = 8;
FollowedWindow g_followed[FOLLOWED_MAX];

SDL_Window* followed_window(unsigned long x_window)
{
    for (const FollowedWindow& followed : g_followed)
        if (followed.sdl && followed.x_window == x_window) return followed.sdl;
    return nullptr;
}

// X's buttons 1, 2 and 3 are the left, middle and right; 0 for the others
// (4 to 7 are the wheels, which SDL's own events carry).
Uint8 sdl_button(unsigned int x_button)
{
    switch (x_button) {
    case Button1:
        return SDL_BUTTON_LEFT;
    case Button2:
        return SDL_BUTTON_MIDDLE;
    case Button3:
        return SDL_BUTTON_RIGHT;
    default:
        return 0;
    }
}

// A change of the window's own focus, as SDL counts one: not the moves a
// keyboard grab makes (a window manager's key held), nor those within the
// window, nor the pointer's window taking keys while the focus is the
// pointer's root.
bool focus_changed(const XFocusChangeEvent& change)
{
    return change.mode != NotifyGrab && change.mode != NotifyUngrab && change.detail != NotifyInferior &&
           change.detail != NotifyPointer;
}

}  // namespace

void x11_input_window_made(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11_window_info(window, &info)) return;
    for (FollowedWindow& place : g_followed) {
        if (place.sdl) continue;
        place = FollowedWindow{window, info.info.x11.window};
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return;
    }
}

void x11_input_window_ending(SDL_Window* window)
{
    for (FollowedWindow& place : g_followed)
        if (place.sdl == window) place = FollowedWindow{};
}

bool x11_input_follows(SDL_Window* window)
{
    for (const FollowedWindow& followed : g_followed)
        if (window && followed.sdl == window) return true;
    return false;
}

bool x11_input_event(const SDL_SysWMmsg& message, SDL_Event* event)
{
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x_event = message.msg.x11.event;
    SDL_Window* window = followed_window(x_event.xany.window);
    if (!window) return false;
    *event = SDL_Event{};
    switch (x_event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const Uint8 button = sdl_button(x_event.xbutton.button);
        if (button == 0) return false;
        event->button.type = x_event.type == ButtonPress ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event->button.windowID = SDL_GetWindowID(window);
        event->button.button = button;
        event->button.x = x_event.xbutton.x;
        event->button.y = x_event.xbutton.y;
        return true;
    }
    case FocusIn:
    case FocusOut:
        if (!focus_changed(x_event.xfocus)) return false;
        event->window.type = SDL_WINDOWEVENT;
        event->window.windowID = SDL_GetWindowID(window);
        event->window.event = x_event.type == FocusIn ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        return true;
    default:
        return false;
    }
}
