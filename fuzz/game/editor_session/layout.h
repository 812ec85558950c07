// Where the level editor's controls lie on the screen now, in back-buffer
// pixels: at the screen's size, the field's scroll position and the open
// dialog's panel, as the editor lays them out.
#pragma once

struct ScreenPoint {
    int x, y;
};

enum class EditorWidget {
    New,
    Load,
    Save,
    BrickDown,
    BrickUp,
    Folder,
    SpawnDown,
    SpawnUp,
    TypeDown,
    TypeUp,
    LevelDown,
    LevelUp,
    BossDown,
    BossUp,
    Quit,
    Count
};

ScreenPoint layout_widget(EditorWidget widget);
// Anywhere, u and v from 0 to 1 across the screen and a tenth past each edge.
ScreenPoint layout_screen(float u, float v);
// A point of the field in its own units (a cell is 0.025 x 1/30).
ScreenPoint layout_field(float x, float y);
// The centre of a cell of the 40 x 120 grid.
ScreenPoint layout_cell(int column, int row);
// The rows shown now, whole or in part: the first and how many (at the
// bottom of the field, rows 73 to 119).
int layout_first_shown_row();
int layout_shown_rows();
// A point of the brick palette, u and v from 0 to 1 across it.
ScreenPoint layout_palette(float u, float v);
// Row j (0..9) of the load dialog's list, and its arrows (-1 up, 1 down).
ScreenPoint layout_list_row(int j);
ScreenPoint layout_list_arrow(int step);
// The replace question's Yes and No.
ScreenPoint layout_confirm(bool yes);
