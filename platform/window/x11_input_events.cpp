#include "platform/window/x11_input_events.h"

#include <SDL.h>

#include "platform/window/x11_window_info.h"
#include "platform/window/xlib_loaded.h"

namespace {

// The X library's functions this reads the focus with, as SDL's driver
// loaded the library; all found once a window is followed.
decltype(&XGetWindowAttributes) g_window_attributes = nullptr;
decltype(&XSetInputFocus) g_set_input_focus = nullptr;
decltype(&XGetInputFocus) g_input_focus = nullptr;

bool xlib_functions_found()
{
    g_window_attributes =
        reinterpret_cast<decltype(&XGetWindowAttributes)>(xlib_loaded_function("XGetWindowAttributes"));
    g_set_input_focus = reinterpret_cast<decltype(&XSetInputFocus)>(xlib_loaded_function("XSetInputFocus"));
    g_input_focus = reinterpret_cast<decltype(&XGetInputFocus)>(xlib_loaded_function("XGetInputFocus"));
    return g_window_attributes && g_set_input_focus && g_input_focus;
}

// The game's X windows and the SDL windows showing them; a null SDL window
// is a free place.
struct FollowedWindow {
    SDL_Window* sdl;
    unsigned long x_window;
    // The root window of the window's screen.
    unsigned long root;
    // The window holds the keyboard, as the game was last told.
    bool focused;
};
constexpr int FOLLOWED_MAX = 8;
FollowedWindow g_followed[FOLLOWED_MAX];

FollowedWindow* followed_window(unsigned long x_window)
{
    for (FollowedWindow& followed : g_followed)
        if (followed.sdl && followed.x_window == x_window) return &followed;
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

// Whether a window manager runs on the screen: it holds the root window's
// SubstructureRedirect, which only one client can hold and which a manager
// needs to place the windows it is asked to map. Asked each time, from the
// server: a manager may start or end while the game runs, and one that
// ends lets it go with its connection.
bool window_manager_runs(Display* display, Window root)
{
    XWindowAttributes attributes;
    return g_window_attributes(display, root, &attributes) &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// Whether the window is mapped and all its ancestors too, so that the
// pointer can be in it.
bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return g_window_attributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Whether a focus event moves the keyboard to or from the window: not the
// moves a keyboard grab makes (a window manager's key held), nor those
// within the window. The keyboard coming to the window because the pointer
// is in it while the focus is the pointer's root counts only where no
// window manager runs: one that runs gives the focus as it decides, and
// without one the pointer is the only way the keyboard comes back once a
// window that had it goes. And only while the window is viewable: the
// server says so also of the window it is unmapping, whose focus then
// reverts to the pointer's root, before it sees the pointer has left it.
bool moves_the_keyboard(const XFocusChangeEvent& change, Window root)
{
    if (change.mode == NotifyGrab || change.mode == NotifyUngrab || change.detail == NotifyInferior) return false;
    if (change.type == FocusOut || change.detail != NotifyPointer) return true;
    return !window_manager_runs(change.display, root) && viewable(change.display, change.window);
}

SDL_Event focus_event(const FollowedWindow& followed)
{
    SDL_Event event{};
    event.window.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(followed.sdl);
    event.window.event = followed.focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

}  // namespace

void x11_input_window_made(SDL_Window* window)
{
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!x11_window_info(window, &info) || !xlib_functions_found() ||
        !g_window_attributes(info.info.x11.display, info.info.x11.window, &attributes))
        return;
    for (FollowedWindow& place : g_followed) {
        if (place.sdl) continue;
        place = FollowedWindow{window, info.info.x11.window, attributes.root, false};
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
    FollowedWindow* followed = followed_window(x_event.xany.window);
    if (!followed) return false;
    *event = SDL_Event{};
    switch (x_event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const Uint8 button = sdl_button(x_event.xbutton.button);
        if (button == 0) return false;
        event->button.type = x_event.type == ButtonPress ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event->button.windowID = SDL_GetWindowID(followed->sdl);
        event->button.button = button;
        event->button.x = x_event.xbutton.x;
        event->button.y = x_event.xbutton.y;
        return true;
    }
    case FocusIn:
    case FocusOut:
        if (followed->focused == (x_event.type == FocusIn) || !moves_the_keyboard(x_event.xfocus, followed->root))
            return false;
        followed->focused = x_event.type == FocusIn;
        *event = focus_event(*followed);
        return true;
    default:
        return false;
    }
}

bool x11_input_click_focus(const SDL_SysWMmsg& message, SDL_Event* event)
{
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x_event = message.msg.x11.event;
    FollowedWindow* followed = followed_window(x_event.xany.window);
    if (!followed || followed->focused || x_event.type != ButtonPress || sdl_button(x_event.xbutton.button) == 0)
        return false;
    Display* display = x_event.xany.display;
    if (window_manager_runs(display, followed->root)) return false;
    // Given back to the pointer's root if the window goes, as the windows
    // that take the focus on a bare desktop leave it. The server keeps a
    // later change of another client's, and says which one holds.
    g_set_input_focus(display, followed->x_window, RevertToPointerRoot, x_event.xbutton.time);
    Window focus;
    int revert_to;
    g_input_focus(display, &focus, &revert_to);
    if (focus != followed->x_window) return false;
    followed->focused = true;
    *event = focus_event(*followed);
    return true;
}
