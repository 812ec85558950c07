#include <cstring>

#include "app/app_window.h"
#include "app/game_main.h"
#include "app/game_name_file.h"
#include "engine/core/frame_timer.h"
#include "engine/core/input_state.h"
#include "platform/win32/win_timer.h"
#include "platform/window/win_messages.h"
#include "platform/window/win_window.h"

HWND g_hwnd = nullptr;
int g_quit_received = 0;
HINSTANCE g_hinstance = nullptr;
float g_aspect_factor = 1.0f;

namespace {

constexpr int SETTLE_ROUNDS = 50;

// Lets the new window receive what the system sends it at first. A quit
// met here is remembered, not dropped.
void settle_window()
{
    for (int round = 0; round < SETTLE_ROUNDS; ++round) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&msg, nullptr, 0, 0) == 0) {
                g_quit_received = 1;  // kept for the game, which then ends at once
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(1);
    }
}

}  // namespace

int app_win_main(HINSTANCE instance, HINSTANCE previous_instance, LPSTR command_line, int show_command)
{
    g_hinstance = instance;

    WNDCLASSA window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = app_window_proc;
    window_class.hInstance = instance;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = "APP";
    RegisterClassA(&window_class);

    game_name_key_read("WindowName", "3D Orvinax", g_window_title, sizeof g_window_title);

    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    int width = desktop.right - desktop.left;
    int height = desktop.bottom - desktop.top;
    g_aspect_factor = float(width) / float(height) * 0.8f;

    g_hwnd = CreateWindowExA(0, "APP", g_window_title, WS_POPUP, 0, 0, width, height, nullptr, nullptr, instance,
                             nullptr);
    ShowWindow(g_hwnd, show_command);
    UpdateWindow(g_hwnd);

    std::memset(g_keys, 0, sizeof g_keys);
    settle_window();

    timer_start();
    game_main();

    PostMessageA(g_hwnd, WM_CLOSE, 0, 0);
    return 0;
}
