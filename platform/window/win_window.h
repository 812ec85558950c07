// The Win32 window class, the popup window and the desktop, over SDL2.
// Our own declarations with the Windows names, values and semantics.
#pragma once

#include "platform/win32/win_types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef WORD ATOM;
typedef void* HGDIOBJ;

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002

#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define BLACK_BRUSH 4

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// 0 when the class has no procedure or name, or the name is taken
// (names match without regard to case).
ATOM RegisterClassA(const WNDCLASSA* window_class);

// Makes an SDL window able to carry an OpenGL context, hidden until
// ShowWindow. A WS_POPUP window that covers the desktop is full-screen on the
// desktop (windowed when GAME_WINDOWED is set, for development: a window
// the display mode sizes, see window_take_display_mode). The system
// cursor is hidden over it when the class has no cursor. Null for an unknown
// class or when SDL cannot make the window.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// TRUE when the window was visible before.
BOOL ShowWindow(HWND hwnd, int show_command);
BOOL UpdateWindow(HWND hwnd);
// Sends WM_DESTROY and drops the window's queued messages. The SDL window
// itself stays until window_close_all, so a GL context made on it and the
// closing frames drawn after the quit stay valid.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetDesktopWindow();
// The desktop's size for the desktop window; for a window, the size of the
// picture drawn into it (its back buffer), in which mouse positions are given.
BOOL GetClientRect(HWND hwnd, RECT* rect);
HGDIOBJ GetStockObject(int object);

// Ends the stand-in: destroys every SDL window and forgets classes, queued
// messages and the cursor (SDL's video stays up). Any GL context made on the
// windows must be deleted first.
void window_close_all();

// Why no window could be shown: SDL's error when its video did not start, or
// the lack of a display when only a driver that shows nothing started and
// $SDL_VIDEODRIVER did not ask for it (SDL falls back to one). Empty while
// the video works or has not been tried.
const char* window_video_failure();
