// What the game says and saves when it must end at once, from the thread
// that ends it (the termination watcher, the handler of a lost display).
#pragma once

// Writes the saves of the last copy (exit_saves_write), then says a
// screenshot whose write the end cuts short. Null when no save is lost, else
// the saves lost, as exit_saves_write names them.
const char* game_last_words();
