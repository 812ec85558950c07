// The player's own files (settings, high scores) as the program finds them
// in the saves folder: read only when they are regular files, never with a
// wait, and moved aside rather than lost when they are damaged.
#pragma once

#include <cstddef>
#include <string>

enum class PlayerFileState {
    Missing,     // no entry of that name
    Read,        // a regular file, its bytes read
    NotAFile,    // a folder, a named pipe, a device...: *problem says which
    Unreadable,  // it could not be opened or read: *problem says why
};

// Reads at most `limit` bytes of the file at `path` (a path of the path
// layer). *problem is set for NotAFile ("a folder") and Unreadable (the
// system's reason).
PlayerFileState player_file_read(const char* path, size_t limit, std::string* bytes, std::string* problem);

// Moves a damaged file aside to the first free name among `path` +
// ".damaged", ".damaged2", ".damaged3"...: an earlier copy is never
// replaced. Returns the copy's real path, or empty with *why set when the
// file could not be moved (it then stays where it was).
std::string damaged_file_keep(const char* path, std::string* why);
