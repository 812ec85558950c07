// Window classes, the windows made from them and the desktop.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "platform/window/display_loss.h"
#include "platform/window/display_wait_notice.h"
#include "platform/window/gl_start_guard.h"
#include "platform/window/termination_signal.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_geometry.h"
#include "platform/window/window_state.h"
#include "platform/window/window_test_hooks.h"
#include "platform/window/x11_input_events.h"
#include "platform/window/x_protocol_errors.h"
#include "platform/window/xlib_loaded.h"

namespace {

constexpr int CLASS_MAX = 8;
constexpr int WINDOW_MAX = 8;
// Handles are small tokens: index + HANDLE_BASE; the desktop has its own.
constexpr uintptr_t HANDLE_BASE = 0x100;
HWND const DESKTOP_HANDLE = reinterpret_cast<HWND>(uintptr_t(0x10010));

struct ClassRecord {
    std::string name;
    WNDPROC proc;
    HCURSOR cursor;
};

ClassRecord g_classes[CLASS_MAX];
int g_class_count = 0;
WindowRecord g_windows[WINDOW_MAX];
int g_desktop_width_override = 0;
int g_desktop_height_override = 0;

int handle_index(HWND hwnd)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (value < HANDLE_BASE || value >= HANDLE_BASE + WINDOW_MAX) return -1;
    return int(value - HANDLE_BASE);
}

HWND handle_of(int index) { return reinterpret_cast<HWND>(HANDLE_BASE + uintptr_t(index)); }

const ClassRecord* find_class(const char* name)
{
    for (int i = 0; i < g_class_count; ++i) {
        if (strcasecmp(g_classes[i].name.c_str(), name) == 0) return &g_classes[i];
    }
    return nullptr;
}

// SDL's video stays up for the rest of the process, with the GL library
// loaded once more than the windows need: SDL would unload it with the last
// window, and a driver unloaded mid-run leaves allocations nothing can free.
std::string g_video_failure;

// Whether $SDL_VIDEODRIVER (a driver name, or several separated by commas)
// names the driver.
bool driver_asked_for(const char* driver)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string names = asked ? asked : "";
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        if (strcasecmp(names.substr(start, end - start).c_str(), driver) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The game's handlers of a lost display and of protocol errors, in the X
// library (loaded by SDL's x11 driver or by xlib_load).
void watch_x()
{
    display_loss_watch();
    x_protocol_errors_watch();
}

// A driver that shows nothing (offscreen, dummy) is taken only when asked
// for: SDL falls back to one when there is no display.
bool start_video()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (!g_video_failure.empty()) return false;
    // Where SDL may choose x11, the display can go while its driver starts
    // and loads the GL library: the game's handlers are in place from the
    // connection's first request. They stay the game's: SDL's x11 driver
    // sets no handler of a lost display, and the protocol-error handler it
    // puts in front calls the one it found.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((!asked || !*asked || driver_asked_for("x11")) && xlib_load()) watch_x();
    const GlStartGuard guard;
    int started;
    {
        const DisplayWaitNotice notice;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        g_video_failure = SDL_GetError();
        if (g_video_failure.empty()) g_video_failure = "the video could not start";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0) &&
        !driver_asked_for(driver)) {
        const char* display = std::getenv("DISPLAY");
        g_video_failure = std::string("no display to show a window on (DISPLAY is ") +
                          (display ? '"' + std::string(display) + '"' : std::string("unset")) +
                          "): only SDL's " + driver + " driver started";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    {
        const DisplayWaitNotice notice;
        SDL_GL_LoadLibrary(nullptr);
    }
    // A request to end wakes a wait for messages, as the events do.
    termination_signal_set_waker(sdl_events_wake);
    return true;
}

void desktop_size(int* width, int* height)
{
    *width = 640;
    *height = 480;
    if (g_desktop_width_override > 0 && g_desktop_height_override > 0) {
        *width = g_desktop_width_override;
        *height = g_desktop_height_override;
        return;
    }
    SDL_DisplayMode mode;
    if (start_video() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

// Attributes read when the window is made (the X11 visual is chosen then):
// the Direct3D stand-in's OpenGL 3.3 core context with depth and stencil.
void request_gl_surface()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

}  // namespace

WindowRecord* window_any_record(HWND hwnd)
{
    int index = handle_index(hwnd);
    if (index < 0 || !g_windows[index].sdl) return nullptr;
    return &g_windows[index];
}

WindowRecord* window_live_record(HWND hwnd)
{
    WindowRecord* record = window_any_record(hwnd);
    return record && record->live ? record : nullptr;
}

HWND window_first_live()
{
    for (int i = 0; i < WINDOW_MAX; ++i) {
        if (g_windows[i].live) return handle_of(i);
    }
    return nullptr;
}

HWND window_for_sdl_id(uint32_t window_id)
{
    for (int i = 0; i < WINDOW_MAX; ++i) {
        if (g_windows[i].live && SDL_GetWindowID(g_windows[i].sdl) == window_id) return handle_of(i);
    }
    return window_first_live();
}

LRESULT window_send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    WindowRecord* record = window_live_record(hwnd);
    if (!record || !record->proc) return 0;
    return record->proc(hwnd, message, wparam, lparam);
}

ATOM RegisterClassA(const WNDCLASSA* window_class)
{
    if (!window_class || !window_class->lpfnWndProc || !window_class->lpszClassName) return 0;
    if (!window_class->lpszClassName[0] || find_class(window_class->lpszClassName)) return 0;
    if (g_class_count == CLASS_MAX) return 0;
    ClassRecord& record = g_classes[g_class_count++];
    record.name = window_class->lpszClassName;
    record.proc = window_class->lpfnWndProc;
    record.cursor = window_class->hCursor;
    return ATOM(0xC000 + g_class_count);
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const ClassRecord* window_class = class_name ? find_class(class_name) : nullptr;
    if (!window_class || width <= 0 || height <= 0) return nullptr;
    int index = 0;
    while (index < WINDOW_MAX && g_windows[index].sdl) ++index;
    if (index == WINDOW_MAX || !start_video()) return nullptr;

    int desktop_width, desktop_height;
    desktop_size(&desktop_width, &desktop_height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    const char* development = std::getenv("GAME_WINDOWED");
    const bool windowed = development && development[0] && std::strcmp(development, "0") != 0;
    if (windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else if ((style & WS_POPUP) != 0) {
        flags |= SDL_WINDOW_BORDERLESS;
        if (x <= 0 && y <= 0 && width >= desktop_width && height >= desktop_height) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
    }
    request_gl_surface();
    // Window names are Latin-1, like every text of the program; SDL takes UTF-8.
    std::string title;
    for (const char* c = window_name ? window_name : ""; *c; c++) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x80) {
            title += char(byte);
        } else {
            title += char(0xC0 | byte >> 6);
            title += char(0x80 | (byte & 0x3F));
        }
    }
    SDL_Window* sdl;
    {
        const DisplayWaitNotice notice;
        sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (!sdl) return nullptr;
        x_protocol_errors_window_made(sdl);
        x11_input_window_made(sdl);
    }
    // Keys are read as keys: no text input, no input method.
    SDL_StopTextInput();

    WindowRecord& record = g_windows[index];
    record = WindowRecord{};
    record.sdl = sdl;
    record.live = true;
    record.foreground = true;
    record.windowed = windowed;
    record.proc = window_class->proc;
    record.backbuffer_width = width;
    record.backbuffer_height = height;
    cursor_set_class_cursor(window_class->cursor);
    return handle_of(index);
}

BOOL ShowWindow(HWND hwnd, int show_command)
{
    WindowRecord* record = window_live_record(hwnd);
    if (!record) return FALSE;
    BOOL was_visible = (SDL_GetWindowFlags(record->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    // SDL's x11 driver waits for the window to be mapped.
    const DisplayWaitNotice notice;
    switch (show_command) {
    case SW_HIDE:
        SDL_HideWindow(record->sdl);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SDL_ShowWindow(record->sdl);
        SDL_MinimizeWindow(record->sdl);
        break;
    default:
        SDL_ShowWindow(record->sdl);
        if (show_command == SW_RESTORE) SDL_RestoreWindow(record->sdl);
        break;
    }
    return was_visible;
}

BOOL UpdateWindow(HWND hwnd) { return window_live_record(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd)
{
    if (!window_live_record(hwnd)) return FALSE;
    window_send(hwnd, WM_DESTROY, 0, 0);
    // The procedure may have ended everything (window_close_all).
    if (WindowRecord* record = window_live_record(hwnd)) record->live = false;
    queue_drop_window(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return window_live_record(hwnd) || hwnd == DESKTOP_HANDLE ? TRUE : FALSE; }

HWND GetDesktopWindow() { return DESKTOP_HANDLE; }

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!rect) return FALSE;
    if (hwnd == DESKTOP_HANDLE) {
        int width, height;
        desktop_size(&width, &height);
        *rect = RECT{0, 0, width, height};
        return TRUE;
    }
    WindowRecord* record = window_live_record(hwnd);
    if (!record) return FALSE;
    *rect = RECT{0, 0, record->backbuffer_width, record->backbuffer_height};
    return TRUE;
}

HGDIOBJ GetStockObject(int object)
{
    // Stock objects are tokens: nothing here paints with them.
    static int stock_tokens[32];
    if (object < 0 || object >= 32) return nullptr;
    return &stock_tokens[object];
}

const char* window_video_failure() { return g_video_failure.c_str(); }

void window_close_all()
{
    for (WindowRecord& record : g_windows) {
        if (record.sdl) {
            x_protocol_errors_window_ending(record.sdl);
            x11_input_window_ending(record.sdl);
            SDL_DestroyWindow(record.sdl);
        }
        record = WindowRecord{};
    }
    for (ClassRecord& window_class : g_classes) window_class = ClassRecord{};
    g_class_count = 0;
    queue_reset();
    cursor_reset();
    g_desktop_width_override = 0;
    g_desktop_height_override = 0;
}

SDL_Window* window_sdl_handle(HWND hwnd)
{
    WindowRecord* record = window_any_record(hwnd);
    return record ? record->sdl : nullptr;
}

void window_set_backbuffer_size(HWND hwnd, int width, int height)
{
    WindowRecord* record = window_any_record(hwnd);
    if (!record || width <= 0 || height <= 0) return;
    record->backbuffer_width = width;
    record->backbuffer_height = height;
}

void window_take_display_mode(HWND hwnd, int width, int height)
{
    WindowRecord* record = window_any_record(hwnd);
    if (!record || !record->windowed || width <= 0 || height <= 0) return;
    // A reset that keeps the mode (the focus back, a restore) leaves the
    // window as the player has it.
    if (width == record->mode_width && height == record->mode_height) return;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(record->sdl), 0), &usable) != 0) return;
    // The frame a window manager puts round the window (none known: 0).
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(record->sdl, &top, &left, &bottom, &right);
    const int room_width = usable.w - left - right, room_height = usable.h - top - bottom;
    const int shown_width = std::min(width, room_width), shown_height = std::min(height, room_height);
    // Centred at first; later where the player has put it, moved only as far
    // as the usable area needs to hold it whole, frame included.
    int x = usable.x + left + (room_width - shown_width) / 2, y = usable.y + top + (room_height - shown_height) / 2;
    if (record->mode_width > 0) SDL_GetWindowPosition(record->sdl, &x, &y);
    x = std::clamp(x, usable.x + left, usable.x + usable.w - right - shown_width);
    y = std::clamp(y, usable.y + top, usable.y + usable.h - bottom - shown_height);
    record->mode_width = width;
    record->mode_height = height;
    SDL_SetWindowSize(record->sdl, shown_width, shown_height);
    SDL_SetWindowPosition(record->sdl, x, y);
}

RECT window_present_rect(HWND hwnd)
{
    WindowRecord* record = window_any_record(hwnd);
    if (!record) return RECT{0, 0, 0, 0};
    int width, height;
    SDL_GL_GetDrawableSize(record->sdl, &width, &height);
    return window_letterbox(width, height, record->backbuffer_width, record->backbuffer_height);
}

BOOL window_is_foreground(HWND hwnd)
{
    WindowRecord* record = window_any_record(hwnd);
    return record && record->foreground ? TRUE : FALSE;
}

void window_test_set_desktop_size(int width, int height)
{
    g_desktop_width_override = width;
    g_desktop_height_override = height;
}
