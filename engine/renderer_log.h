// The renderer's trace file "lib3d_log.txt", off unless g_renderer_log_enabled
// is set. Callers test the flag before calling.
#pragma once

#include <cstdint>

extern uint8_t g_renderer_log_enabled;
// The first line of a run empties the file; later lines are appended.
extern uint8_t g_renderer_log_fresh;

// Writes the text and a line end; the file is opened and closed each time.
void renderer_log(const char* text);

// renderer_log when the log is on.
void renderer_trace(const char* text);
