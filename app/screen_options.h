// The options screen: every setting as a line; a left click changes it, a
// right click steps the display mode or the volume down. A new display mode
// takes effect when the screen is left.
#pragma once

extern int g_options_entry_resolution;  // the display mode when the screen was opened

void screen_options();
