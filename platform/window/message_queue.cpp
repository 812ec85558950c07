// The thread's message queue: posted and input messages in arrival order,
// at most one pending mouse move, and the quit flag.
#include <SDL.h>

#include <algorithm>
#include <deque>

#include "platform/win32/win_timer.h"
#include "platform/window/win_keys.h"
#include "platform/window/window_state.h"

namespace {

// The longest sleep of a wait without SDL's events.
constexpr DWORD WAIT_STEP_MS = 10;

std::deque<MSG> g_queue;
bool g_quit_pending = false;
int g_quit_code = 0;

bool passes(const MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    if (hwnd && msg.hwnd != hwnd) return false;
    if (filter_min == 0 && filter_max == 0) return true;
    return msg.message >= filter_min && msg.message <= filter_max;
}

MSG make_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    MSG msg = {hwnd, message, wparam, lparam, SDL_GetTicks(), cursor_position()};
    return msg;
}

LPARAM cursor_lparam()
{
    POINT point = cursor_position();
    return MAKELPARAM(point.x, point.y);
}

}  // namespace

void queue_append(const MSG& msg) { g_queue.push_back(msg); }

void queue_key_repeat(const MSG& msg)
{
    constexpr DWORD COUNT = 0xFFFF;
    constexpr DWORD FLAGS = ~(COUNT | KEYDATA_WAS_DOWN);
    if (!g_queue.empty()) {
        MSG& last = g_queue.back();
        const DWORD pending = DWORD(last.lParam);
        const DWORD repeat = DWORD(msg.lParam);
        if (last.hwnd == msg.hwnd && last.message == msg.message && last.wParam == msg.wParam &&
            (pending & FLAGS) == (repeat & FLAGS)) {
            const DWORD count = std::min<DWORD>((pending & COUNT) + (repeat & COUNT), COUNT);
            last.lParam = LPARAM((pending & ~COUNT) | count);
            return;
        }
    }
    g_queue.push_back(msg);
}

void queue_mouse_move(HWND hwnd)
{
    if (!hwnd) return;
    for (MSG& msg : g_queue) {
        if (msg.message == WM_MOUSEMOVE) {
            msg.hwnd = hwnd;
            msg.lParam = cursor_lparam();
            msg.pt = cursor_position();
            return;
        }
    }
    g_queue.push_back(make_message(hwnd, WM_MOUSEMOVE, 0, cursor_lparam()));
}

void queue_drop_window(HWND hwnd)
{
    std::erase_if(g_queue, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
}

bool queue_holds(HWND hwnd, UINT message)
{
    return std::any_of(g_queue.begin(), g_queue.end(),
                       [&](const MSG& msg) { return msg.hwnd == hwnd && msg.message == message; });
}

void queue_reset()
{
    g_queue.clear();
    g_quit_pending = false;
    g_quit_code = 0;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    if (!msg) return FALSE;
    sdl_events_pump();
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!passes(*it, hwnd, filter_min, filter_max)) continue;
        *msg = *it;
        if (remove & PM_REMOVE) g_queue.erase(it);
        return TRUE;
    }
    bool wants_quit = (filter_min == 0 && filter_max == 0) || (filter_min <= WM_QUIT && WM_QUIT <= filter_max);
    if (g_quit_pending && wants_quit) {
        *msg = make_message(nullptr, WM_QUIT, WPARAM(g_quit_code), 0);
        if (remove & PM_REMOVE) g_quit_pending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    if (!msg) return -1;
    while (!PeekMessageA(msg, hwnd, filter_min, filter_max, PM_REMOVE)) {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_WaitEventTimeout(nullptr, int(WAIT_STEP_MS))) Sleep(1);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask)
{
    if (count != 0) return WAIT_FAILED;
    const Uint64 start = SDL_GetTicks64();
    MSG msg;
    while (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        const Uint64 waited = SDL_GetTicks64() - start;
        if (milliseconds != INFINITE && waited >= milliseconds) return WAIT_TIMEOUT;
        const DWORD left = milliseconds == INFINITE ? WAIT_STEP_MS : DWORD(milliseconds - waited);
        // A request to end wakes SDL's wait (see sdl_events_wake); without
        // SDL's events it is seen at the next step.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_WaitEventTimeout(nullptr, milliseconds == INFINITE ? -1 : int(std::min<DWORD>(left, INT32_MAX)));
        else
            SDL_Delay(std::min(WAIT_STEP_MS, left));
    }
    return WAIT_OBJECT_0;  // WAIT_OBJECT_0 + count: input came
}

BOOL TranslateMessage(const MSG* msg) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    return window_send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (hwnd && !window_live_record(hwnd)) return FALSE;
    g_queue.push_back(make_message(hwnd, message, wparam, lparam));
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    g_quit_pending = true;
    g_quit_code = exit_code;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSKEYDOWN:
        if (wparam == VK_F4 && (DWORD(lparam) & KEYDATA_ALT_DOWN)) window_send(hwnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}
