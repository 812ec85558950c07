/*
 * Builds SDL events for the game's window and puts them in SDL's queue, where the game meets them
 * as it would real input. Pointer positions arrive as back-buffer pixels and pass through
 * window_point, since SDL reports the mouse in window units. Pushing an event doesn't change SDL's
 * own record of keys, buttons or focus, so only code that reads the events sees these.
 */
#include "fuzz/game/editor_session/events.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app_window.h"
#include "engine/renderer.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_geometry.h"

namespace {

Uint32 window_id() { return SDL_GetWindowID(window_sdl_handle(g_hwnd)); }

// The window point over a back-buffer pixel: the back buffer is scaled into
// the window (a full-screen one has the display's size).
SDL_Point window_point(ScreenPoint at)
{
    double x, y;
    window_backbuffer_to_drawable(window_present_rect(g_hwnd), int(g_renderer.width), int(g_renderer.height), at.x,
                                  at.y, &x, &y);
    SDL_Window* window = window_sdl_handle(g_hwnd);
    int window_width, window_height, drawable_width, drawable_height;
    SDL_GetWindowSize(window, &window_width, &window_height);
    SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
    // On high-density displays the drawable has more pixels than the window has units: with 1600
    // against 800, x = 500 becomes 250. The test avoids dividing by zero.
    if (drawable_width > 0 && drawable_height > 0) {
        x = x * window_width / drawable_width;
        y = y * window_height / drawable_height;
    }
    // Rounds down rather than towards zero, so -0.5 becomes -1 and a point just outside the window
    // stays outside.
    return {int(std::floor(x)), int(std::floor(y))};
}

void push(SDL_Event& event)
{
    // SDL returns 0 for an event dropped by a filter and a negative value on error. Both abort, as
    // a lost release would change the meaning of all that follows.
    if (SDL_PushEvent(&event) == 1) return;
    std::fprintf(stderr, "editor session: SDL took no event: %s\n", SDL_GetError());
    std::abort();
}

}  // namespace

void event_move(ScreenPoint at)
{
    // Fields not set below stay zero, so a motion event reports no relative movement and no held
    // buttons, even during a drag.
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window_id();
    const SDL_Point point = window_point(at);
    event.motion.x = point.x;
    event.motion.y = point.y;
    push(event);
}

void event_button(ScreenPoint at, int button, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window_id();
    event.button.button = Uint8(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Always a single click, so a double click shows only in the timing of two presses.
    event.button.clicks = 1;
    const SDL_Point point = window_point(at);
    event.button.x = point.x;
    event.button.y = point.y;
    push(event);
}

void event_wheel(int notches)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = window_id();
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(event);
}

void event_key(SDL_Scancode scancode, SDL_Keycode keycode, bool down, bool repeat)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window_id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    push(event);
}

void event_focus(bool gained)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id();
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
}
