// The level editor (screen 7): paints bricks into g_level, places and aims
// enemy spawn points, picks the level number, the boss and the personal
// folder, and loads and saves ".niv" files in the personal level folders.
#pragma once

// Resets the editor and loads what it draws with; called on entering.
void editor_resources_load();
// One frame: input, editing and drawing. 1 when the quit button was clicked.
int editor_frame();
// Deletes the editor's textures, frees the overlay buffers and the shown boss,
// and lets go of the place button.
void editor_resources_free();

// Frees the boss shown in the editor, then loads boss n when n > 0; whether
// one is shown afterwards.
bool editor_boss_show(int n);
