// The cursor: its position in back-buffer pixels, hiding, moving and
// holding it.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/window/win_cursor.h"
#include "platform/window/window_bridge.h"
#include "platform/window/window_geometry.h"
#include "platform/window/window_state.h"

namespace {

POINT g_cursor = {0, 0};
bool g_held = false;
int g_show_count = 0;
HCURSOR g_current_cursor = nullptr;

// Window points per drawable pixel differ on high-density displays.
void drawable_scale(SDL_Window* sdl, double* scale_x, double* scale_y)
{
    int window_width, window_height, drawable_width, drawable_height;
    SDL_GetWindowSize(sdl, &window_width, &window_height);
    SDL_GL_GetDrawableSize(sdl, &drawable_width, &drawable_height);
    *scale_x = window_width > 0 && drawable_width > 0 ? double(drawable_width) / window_width : 1.0;
    *scale_y = window_height > 0 && drawable_height > 0 ? double(drawable_height) / window_height : 1.0;
}

bool set_cursor(POINT point)
{
    bool moved = point.x != g_cursor.x || point.y != g_cursor.y;
    g_cursor = point;
    return moved;
}

void apply_visibility()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(g_show_count >= 0 && g_current_cursor ? SDL_ENABLE : SDL_DISABLE);
}

// Puts the system pointer over the cursor's pixel.
void warp_system_pointer(HWND hwnd)
{
    WindowRecord* record = window_live_record(hwnd);
    if (!record || g_held) return;
    double x, y, scale_x, scale_y;
    window_backbuffer_to_drawable(window_present_rect(hwnd), record->backbuffer_width, record->backbuffer_height,
                                  g_cursor.x, g_cursor.y, &x, &y);
    drawable_scale(record->sdl, &scale_x, &scale_y);
    if (SDL_GetMouseFocus() == record->sdl) {
        SDL_WarpMouseInWindow(record->sdl, int(std::floor(x / scale_x)), int(std::floor(y / scale_y)));
    }
}

}  // namespace

bool cursor_move_to_window_point(HWND hwnd, int x, int y)
{
    WindowRecord* record = window_live_record(hwnd);
    if (!record) return false;
    double scale_x, scale_y;
    drawable_scale(record->sdl, &scale_x, &scale_y);
    return set_cursor(window_drawable_to_backbuffer(window_present_rect(hwnd), record->backbuffer_width,
                                                    record->backbuffer_height, x * scale_x, y * scale_y));
}

bool cursor_move_by(HWND hwnd, int dx, int dy)
{
    WindowRecord* record = window_live_record(hwnd);
    if (!record) return false;
    POINT point = {std::clamp<LONG>(g_cursor.x + dx, 0, std::max(record->backbuffer_width - 1, 0)),
                   std::clamp<LONG>(g_cursor.y + dy, 0, std::max(record->backbuffer_height - 1, 0))};
    return set_cursor(point);
}

bool cursor_is_held() { return g_held; }

POINT cursor_position() { return g_cursor; }

void cursor_reset()
{
    if (g_held && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    g_cursor = POINT{0, 0};
    g_held = false;
    g_show_count = 0;
    g_current_cursor = nullptr;
}

void cursor_set_class_cursor(HCURSOR cursor)
{
    g_current_cursor = cursor;
    apply_visibility();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_current_cursor;
    g_current_cursor = cursor;
    apply_visibility();
    return previous;
}

int ShowCursor(BOOL show)
{
    g_show_count += show ? 1 : -1;
    apply_visibility();
    return g_show_count;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // The cursor stays on the screen, which is the back buffer.
    HWND hwnd = window_first_live();
    if (WindowRecord* record = window_live_record(hwnd)) {
        x = std::clamp(x, 0, std::max(record->backbuffer_width - 1, 0));
        y = std::clamp(y, 0, std::max(record->backbuffer_height - 1, 0));
    }
    if (!set_cursor(POINT{x, y})) return TRUE;
    warp_system_pointer(hwnd);
    queue_mouse_move(hwnd);
    return TRUE;
}

void window_set_mouse_held(BOOL held)
{
    if (bool(held) == g_held) return;
    g_held = held;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // Without relative mode (the offscreen driver) motion still carries its
    // offsets, so holding works the same on injected input.
    SDL_SetRelativeMouseMode(g_held ? SDL_TRUE : SDL_FALSE);
    if (!g_held) warp_system_pointer(window_first_live());
}
