// The saves the program makes on its way out, held as a copy that the main
// thread takes at consistent points: between two frames, and once more when
// the leave path has decided whether the settings are saved. Another thread
// (the termination watcher, the handler of a lost display) writes that copy
// and never reads the game's own state.
#pragma once

// Main thread, once the game can be left with its saves: the first copy of
// this run (a final copy of an earlier run in the process no longer holds).
void exit_saves_begin();

// Main thread: copies the settings and the high scores as they stand, for
// the saves of a leave path. Changes nothing once the final copy is taken.
void exit_saves_capture();

// Main thread, on the way out: the last copy, with the settings only when
// `with_settings` (a quit that began with Escape on the main menu leaves the
// session's options unsaved), whatever comes after.
void exit_saves_capture_final(bool with_settings);

// Any thread: writes the newest copy unless it is already written (config.txt
// first, then highscores.dat), waiting for a write another thread is making.
// Null when every save the copy is due to make is written; else the saves
// lost, named for a closing line ("settings", "high scores" or "settings and
// high scores"): a write that failed or was given up (said on stderr), or a
// save this run cannot make at all (its folder or its file was found unfit
// at the start, and said then). The settings of a copy that holds none are
// not due. For a copy already written, what its write gave.
const char* exit_saves_write();

// Test-only: called by exit_saves_write once it holds the copy, before it
// writes; null in the program.
extern void (*g_exit_saves_writing_hook)();
