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
