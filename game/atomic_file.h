// Replacing a file whole: a kill or a full disk at any moment leaves either
// the old file or the new one, never a torn one.
//
// The bytes go first to a temporary file beside the target, named
// ".<name>.tmp-XXXXXX" (six letters or digits): a name no person gives a
// file, so that removing stale ones can never take a player's backup. The
// writer holds an advisory lock on its temporary until the rename, which
// tells a live save from one a kill stopped.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// Writes the bytes to a temporary file beside `path` (a path of the path
// layer), flushes and syncs it, renames it over `path` and syncs the folder.
// Returns 0, or -1 after removing the temporary file and printing one line on
// stderr naming the real file; the old file is then kept.
int atomic_file_write(const char* path, const void* bytes, size_t size);

// Whether `name` (a file name without folder) is one of atomic_file_write's
// temporaries: of the file named `target` (also without folder), or of any
// file when `target` is empty.
bool atomic_file_is_temporary(const std::string& name, const std::string& target = std::string());

// Removes the temporaries of `path` that a stopped save left: regular files
// of exactly that pattern, last changed before `before` (a wall-clock time)
// and locked by no writer. Files named any other way are never touched.
// Returns how many were removed.
int atomic_file_remove_stale(const char* path, const timespec& before);

// Whether a file can be written beside `path` (tried with a temporary that is
// removed at once); false with *why set when not.
bool atomic_file_can_write_beside(const char* path, std::string* why);
