// Who shows a window's picture again where it is uncovered.
#include "platform/window/window_bridge.h"
#include "platform/window/window_state.h"

void window_on_uncovered(HWND hwnd, void (*show_again)(void* context), void* context)
{
    if (WindowRecord* record = window_any_record(hwnd)) {
        record->uncovered = show_again;
        record->uncovered_context = context;
    }
}

void window_forget_uncovered(HWND hwnd, const void* context)
{
    WindowRecord* record = window_any_record(hwnd);
    if (record && record->uncovered_context == context) {
        record->uncovered = nullptr;
        record->uncovered_context = nullptr;
    }
}
