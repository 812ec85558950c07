// The Win32 message queue: message numbers, MSG and the queue calls.
// Our own declarations with the Windows names, values and semantics.
#pragma once

#include "platform/win32/win_types.h"

#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_ACTIVATE 0x0006
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_DEVICECHANGE 0x0219

// WM_ACTIVATE: low word of wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// PeekMessageA removal flags.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// MsgWaitForMultipleObjects: the input it waits for, and its answers.
#define QS_ALLINPUT 0x04FF
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// One step of a wheel, in WM_MOUSEWHEEL's delta units.
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))

// A mouse message's position, signed, from its lParam.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Key-message lParam: bit 29 set while Alt is down, bit 30 when the key was
// already down (repeat or release), bit 31 on release.
#define KEYDATA_ALT_DOWN (1u << 29)
#define KEYDATA_WAS_DOWN (1u << 30)
#define KEYDATA_RELEASED (1u << 31)

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Takes the first queued message that passes the filters (window: null for
// all; range: 0, 0 for all) after moving pending SDL input into the queue.
// WM_QUIT from PostQuitMessage comes only once nothing else is queued.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
// Waits for a message; 0 for WM_QUIT, else TRUE.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
// Waits until a message is queued (WAIT_OBJECT_0 + count) or `milliseconds`
// have passed (WAIT_TIMEOUT; INFINITE for no limit), moving SDL input into
// the queue as it comes; a message already queued ends it at once. Every
// message is input here, whatever `wake_mask` asks (QS_ALLINPUT). There are
// no objects to wait on: any `count` but 0 is WAIT_FAILED.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                                DWORD wake_mask);
// Nothing reads character messages, so none are made; always FALSE.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window; 0 for no or a destroyed window.
LRESULT DispatchMessageA(const MSG* msg);
// Queues a message behind those already queued; FALSE for an unknown window.
// A null window posts a thread message (such as WM_QUIT).
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Marks the queue for quitting: WM_QUIT with the exit code follows the
// messages queued by then and any queued later.
void PostQuitMessage(int exit_code);
// Default handling: WM_CLOSE destroys the window, Alt+F4 closes it.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
