// SDL events turned into the messages Windows would queue for them.
#include <SDL.h>

#include <algorithm>

#include "platform/window/sdl_key_map.h"
#include "platform/window/termination_signal.h"
#include "platform/window/win_keys.h"
#include "platform/window/window_state.h"
#include "platform/window/x11_input_events.h"

namespace {

MSG message_now(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return MSG{hwnd, message, wparam, lparam, SDL_GetTicks(), cursor_position()};
}

void post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    queue_append(message_now(hwnd, message, wparam, lparam));
}

void translate_window_event(const SDL_WindowEvent& event)
{
    HWND hwnd = window_for_sdl_id(event.windowID);
    WindowRecord* record = window_live_record(hwnd);
    if (!record || SDL_GetWindowID(record->sdl) != event.windowID) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        post(hwnd, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        record->foreground = true;
        post(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_HIDDEN:
        record->foreground = false;
        post(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        record->foreground = false;
        post(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (record->uncovered) record->uncovered(record->uncovered_context);
        break;
    default:
        break;
    }
}

void translate_key(const SDL_KeyboardEvent& event)
{
    HWND hwnd = window_for_sdl_id(event.windowID);
    if (!hwnd) return;
    UINT vk = window_vk_from_sdl(event.keysym.scancode, event.keysym.sym, event.keysym.mod);
    bool down = event.type == SDL_KEYDOWN;
    // Windows gives PrintScreen's release only.
    if (vk == 0 || (down && vk == VK_SNAPSHOT)) return;
    bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    DWORD data = 1;
    if (alt) data |= KEYDATA_ALT_DOWN;
    if (!down || event.repeat) data |= KEYDATA_WAS_DOWN;
    if (!down) data |= KEYDATA_RELEASED;
    // Alt, F10 and keys pressed with Alt are system keys; with Control also
    // down (AltGr) they are ordinary keys, as on Windows.
    bool control = (event.keysym.mod & KMOD_CTRL) != 0;
    bool system = vk == VK_F10 || ((vk == VK_MENU || alt) && !control);
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    if (down && event.repeat)
        queue_key_repeat(message_now(hwnd, message, vk, LPARAM(data)));
    else
        post(hwnd, message, vk, LPARAM(data));
}

void translate_motion(const SDL_MouseMotionEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID) return;
    HWND hwnd = window_for_sdl_id(event.windowID);
    bool moved = cursor_is_held() ? cursor_move_by(hwnd, event.xrel, event.yrel)
                                  : cursor_move_to_window_point(hwnd, event.x, event.y);
    if (moved) queue_mouse_move(hwnd);
}

void translate_button(const SDL_MouseButtonEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID) return;
    HWND hwnd = window_for_sdl_id(event.windowID);
    if (!hwnd) return;
    // A click somewhere new is preceded by a move there, as on Windows.
    if (!cursor_is_held() && cursor_move_to_window_point(hwnd, event.x, event.y)) queue_mouse_move(hwnd);
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default:
        return;
    }
    POINT point = cursor_position();
    post(hwnd, message, 0, MAKELPARAM(point.x, point.y));
}

void translate_wheel(const SDL_MouseWheelEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID) return;
    HWND hwnd = window_for_sdl_id(event.windowID);
    int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    if (!hwnd || steps == 0) return;
    WORD delta = WORD(std::clamp(steps * WHEEL_DELTA, -32768, 32767));
    POINT point = cursor_position();
    post(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(point.x, point.y));
}

// A window whose buttons and focus are taken from X's events: SDL's own
// events for them are passed over.
bool taken_from_x(HWND hwnd)
{
    const WindowRecord* record = window_live_record(hwnd);
    return record && x11_input_follows(record->sdl);
}

bool is_focus_change(const SDL_WindowEvent& event)
{
    return event.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

// An X event SDL hands on: a button or the focus of a window whose input
// is taken from X, translated as SDL's own would be; a click that gave the
// window the focus comes after the focus gained.
void translate_x_input(const SDL_SysWMmsg& message)
{
    SDL_Event event;
    if (x11_input_click_focus(message, &event)) translate_window_event(event.window);
    if (!x11_input_event(message, &event)) return;
    if (event.type == SDL_WINDOWEVENT)
        translate_window_event(event.window);
    else
        translate_button(event.button);
}

void translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: {
        // The system's request to end: close the window unless that is on its way.
        HWND hwnd = window_first_live();
        if (hwnd && !queue_holds(hwnd, WM_CLOSE)) post(hwnd, WM_CLOSE, 0, 0);
        break;
    }
    case SDL_SYSWMEVENT:
        translate_x_input(*event.syswm.msg);
        break;
    case SDL_WINDOWEVENT:
        if (!is_focus_change(event.window) || !taken_from_x(window_for_sdl_id(event.window.windowID)))
            translate_window_event(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translate_key(event.key);
        break;
    case SDL_MOUSEMOTION:
        translate_motion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!taken_from_x(window_for_sdl_id(event.button.windowID))) translate_button(event.button);
        break;
    case SDL_MOUSEWHEEL:
        translate_wheel(event.wheel);
        break;
    default:
        break;
    }
}

}  // namespace

void sdl_events_wake()
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void sdl_events_pump()
{
    // A termination signal: the window is closed as for SDL_QUIT.
    if (termination_signal_pending()) {
        HWND hwnd = window_first_live();
        if (hwnd && termination_signal_take() && !queue_holds(hwnd, WM_CLOSE)) post(hwnd, WM_CLOSE, 0, 0);
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) translate(event);
}
