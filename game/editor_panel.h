// The editor's file dialogs share one panel picture, drawn 384 x 256 units of
// screen width / 1024 wide and high; two zones of the load dialog's panel
// scroll its file list when clicked, and the data set draws an arrow in each.
#pragma once

inline constexpr float EDITOR_PANEL_WIDTH = 384;
inline constexpr float EDITOR_PANEL_HEIGHT = 256;

// In panel units from its top-left corner; `step` moves the list's first
// row by that many names (-1 shows earlier names, the arrow points up).
struct EditorScrollZone {
    float left, top, right, bottom;
    int step;
};
inline constexpr EditorScrollZone EDITOR_SCROLL_ZONES[2] = {{340, 66, 370, 96, -1}, {340, 208, 370, 238, 1}};
