// Replacing a file whole: a kill or a full disk at any moment leaves either
// the old file or the new one, never a torn one.
#pragma once

#include <cstddef>

// Writes the bytes to a temporary file beside `path` (a path of the path
// layer), flushes and syncs it, renames it over `path` and syncs the folder.
// Returns 0, or -1 after removing the temporary file and printing one line on
// stderr; the old file is then kept.
int atomic_file_write(const char* path, const void* bytes, size_t size);
