// Replacing a file whole: a kill or a full disk at any moment leaves either
// the old file or the new one, never a torn one.
#pragma once

#include <cstddef>
#include <ctime>

// Writes the bytes to a temporary file beside `path` (a path of the path
// layer), flushes and syncs it, renames it over `path` and syncs the folder.
// Returns 0, or -1 after removing the temporary file and printing one line on
// stderr; the old file is then kept.
int atomic_file_write(const char* path, const void* bytes, size_t size);

// Removes the temporary files atomic_file_write left beside `path` when it
// was stopped (the name of `path`, a dot and six letters or digits), last
// changed before `before` (a wall-clock time). Returns how many were removed.
int atomic_file_remove_stale(const char* path, const timespec& before);

// Keeps a damaged file beside itself as `path` + ".damaged" (replacing an
// older one), so that a fresh file can take its place. Returns 0, or -1 when
// it could not be moved (it is then left where it was).
int damaged_file_keep(const char* path);
