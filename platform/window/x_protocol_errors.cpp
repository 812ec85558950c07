#include "platform/window/x_protocol_errors.h"

#include <atomic>
#include <cstdio>

#include "platform/window/termination_signal.h"
#include "platform/window/x11_window_info.h"
#include "platform/window/xlib_loaded.h"

namespace {

// The X windows of the game's windows; 0 is a free place. Written on the
// main thread as windows are made and destroyed; read by the handler on
// whichever thread Xlib reports an error on.
constexpr int GAME_WINDOW_MAX = 8;
std::atomic<unsigned long> g_game_windows[GAME_WINDOW_MAX];

// The codes of the errors naming a window or drawable that does not exist:
// the core ones, and GLX's, whose codes are known once a window is made
// (-1 matches no code). GLX numbers its own from its first error code.
constexpr int GLX_BAD_DRAWABLE = 2;
constexpr int GLX_BAD_WINDOW = 12;
std::atomic<int> g_glx_bad_drawable{-1};
std::atomic<int> g_glx_bad_window{-1};

// The kinds of error said so far (a free place is all zero: no error has
// code 0). Kinds beyond these are not said: an error that repeats, or many,
// cannot flood stderr.
struct alignas(4) ErrorKind {
    unsigned char code, request_major, request_minor;
    unsigned char padding;  // 0: four aligned bytes, which an atomic holds without a lock
    bool operator==(const ErrorKind&) const = default;
};
static_assert(std::atomic<ErrorKind>::is_always_lock_free);
constexpr int KINDS_SAID_MAX = 16;
std::atomic<ErrorKind> g_kinds_said[KINDS_SAID_MAX];

decltype(&XGetErrorText) g_error_text = nullptr;

bool names_a_missing_drawable(const XErrorEvent& error)
{
    const int code = error.error_code;
    return code == BadWindow || code == BadDrawable || code == g_glx_bad_drawable.load() ||
           code == g_glx_bad_window.load();
}

bool is_a_game_window(unsigned long resource)
{
    if (resource == 0) return false;
    for (const std::atomic<unsigned long>& window : g_game_windows)
        if (window.load() == resource) return true;
    return false;
}

// True the first time an error of this kind comes (two threads may race:
// one of them takes the place).
bool first_of_its_kind(const XErrorEvent& error)
{
    const ErrorKind kind = {error.error_code, error.request_code, error.minor_code, 0};
    for (std::atomic<ErrorKind>& place : g_kinds_said) {
        ErrorKind held = {};
        if (place.compare_exchange_strong(held, kind)) return true;
        if (held == kind) return false;
    }
    return false;
}

// Returning lets the failed request's caller go on, except for the game's
// own window gone: the GL driver would go on drawing with the geometry of a
// window that no longer exists. Makes no request and no SDL call.
int on_protocol_error(Display* display, XErrorEvent* error)
{
    if (names_a_missing_drawable(*error) && is_a_game_window(error->resourceid))
        termination_end_now("The game's window was destroyed by another program: the game ends", 1);
    if (!first_of_its_kind(*error)) return 0;
    // Xlib's text of the code, from its own tables: no request either.
    char text[128] = "";
    g_error_text(display, error->error_code, text, sizeof text);
    std::fprintf(stderr,
                 "X error %s (code %d), request %d.%d, resource 0x%lx: the game plays on (each kind of error is said "
                 "once)\n",
                 text, error->error_code, error->request_code, error->minor_code, error->resourceid);
    return 0;
}

}  // namespace

void x_protocol_errors_watch()
{
    auto set_handler = reinterpret_cast<decltype(&XSetErrorHandler)>(xlib_loaded_function("XSetErrorHandler"));
    g_error_text = reinterpret_cast<decltype(&XGetErrorText)>(xlib_loaded_function("XGetErrorText"));
    if (set_handler && g_error_text) set_handler(on_protocol_error);
}

void x_protocol_errors_window_made(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11_window_info(window, &info)) return;
    for (std::atomic<unsigned long>& place : g_game_windows) {
        unsigned long free_place = 0;
        if (place.compare_exchange_strong(free_place, info.info.x11.window)) break;
    }
    // GLX's codes, asked here, where a request may be made.
    auto query = reinterpret_cast<decltype(&XQueryExtension)>(xlib_loaded_function("XQueryExtension"));
    int opcode, first_event, first_error;
    if (query && query(info.info.x11.display, "GLX", &opcode, &first_event, &first_error)) {
        g_glx_bad_drawable.store(first_error + GLX_BAD_DRAWABLE);
        g_glx_bad_window.store(first_error + GLX_BAD_WINDOW);
    }
}

void x_protocol_errors_window_ending(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!x11_window_info(window, &info)) return;
    for (std::atomic<unsigned long>& place : g_game_windows) {
        unsigned long held = info.info.x11.window;
        place.compare_exchange_strong(held, 0);
    }
}
