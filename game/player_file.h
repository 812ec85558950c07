// The player's own files (settings, high scores) as the program finds them
// in the saves folder: read only when they are regular files, never with a
// wait, and moved aside rather than lost when they are damaged. What the
// program finds wrong is said once on stderr, naming the file by its real
// path, with what the game does `instead` ("the high scores start afresh").
#pragma once

#include <cstddef>
#include <string>

enum class PlayerFileFound {
    Missing,
    Read,
    // Something else stands in the file's place (a folder, a named pipe...)
    // or it cannot be read: said on stderr, it must be left as it is, and
    // nothing is saved over it this run.
    LeftAsItIs,
    // Larger than the limit, so not read whole: damaged, and set aside as
    // player_file_set_aside does.
    SetAside,
};

// Reads the file at `path` (a path of the path layer), a regular file of at
// most `limit` bytes, whole into *bytes (empty unless Read), by the file
// layer's rule (win_read_file) and in its words.
PlayerFileFound player_file_load(const char* path, size_t limit, std::string* bytes, const char* instead);

// A file found damaged (`why`): moved aside to the first free name among
// `path` + ".damaged", ".damaged2", ".damaged3"... (an earlier copy is never
// replaced) and said on stderr. False when it cannot be moved: said so, it
// is left as it is, and nothing is saved over it this run.
bool player_file_set_aside(const char* path, const std::string& why, const char* instead);

// Whether this run saves over the file at `path`: there is a path, the saves
// folder can be written, and the file's last load did not have to leave it
// as it was (LeftAsItIs, or damaged and impossible to move aside).
bool player_file_may_save(const std::string& path);
