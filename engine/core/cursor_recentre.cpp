#include "engine/core/input_state.h"
#include "platform/window/win_cursor.h"

void input_recentre_cursor() { SetCursorPos(320, 240); }
