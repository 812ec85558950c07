// Replacing a file whole: a kill or a full disk at any moment leaves either
// the old file or the new one, never a torn one.
//
// The bytes go first to a temporary file beside the target, named
// ".<name>.tmp-XXXXXX" (six letters or digits): a name no person gives a
// file, so that removing stale ones can never take a player's backup. The
// writer holds an advisory lock on its temporary from before the file has
// its name until the rename, which tells a live save from one a kill stopped.
//
// A target that is a symbolic link is saved through: the temporary goes
// beside the file at the end of the links and is renamed over that file,
// which keeps its mode, and the links stay. A link that leads to a missing
// file in an existing folder gets that file made; one that leads into a
// missing folder, or round in a loop, is not saved through and stays.
// Only a regular file is ever replaced: a folder, a device, a FIFO or a
// socket there, or at the end of the links, stays as it is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

// A file made anew by a save: read and write for its owner, read for others.
constexpr mode_t ATOMIC_NEW_FILE_MODE = 0644;

enum class AtomicPut {
    Replace,       // through links, over what is there
    KeepExisting,  // a new file: fails with EEXIST when the name is taken in any form
};

// Writes the bytes to a temporary file beside `real_path` (a path of this
// file system) or, to Replace, beside the file its links lead to, flushes and
// syncs it, renames it to that file and syncs the folder. Returns 0, or the
// errno of what failed after removing the temporary file; *landing is the
// real path written, empty when links lead nowhere it could be. A file made
// anew gets `new_file_mode`; one replaced keeps its own. A Replace whose
// landing is not a regular file writes nothing: atomic_file_replace_refusal.
int atomic_file_put(const std::string& real_path, const void* bytes, size_t size, AtomicPut how, std::string* landing,
                    mode_t new_file_mode = ATOMIC_NEW_FILE_MODE);

// Whether a put of `real_path` (as given, or the file its links lead to) in
// any thread has asked the disk to rename its temporary over the file and
// has not yet returned: the file may then hold the old bytes or the new
// ones. Before that, the file is as it was.
bool atomic_file_replace_asked(const std::string& real_path);

// Why a Replace of `real_path` would not write over the file at the end of
// its links: EISDIR for a folder, EINVAL for anything else that is not a
// regular file (a device, a FIFO, a socket); 0 for a regular file or none
// (a free name, a dangling link, links that lead nowhere). *landing is that
// file as atomic_file_put finds it, empty when links lead nowhere.
int atomic_file_replace_refusal(const std::string& real_path, std::string* landing);

// What a failed atomic_file_put of `real_path` says: the real file (the
// landing, or `real_path` when links lead nowhere) and why, in the system's
// words; for a landing refused as not a regular file, `real_path` and what
// it is or leads to ("it leads to /dev/null, a character device, not a
// regular file").
struct AtomicPutFault {
    std::string file;
    std::string why;
};
AtomicPutFault atomic_file_put_fault(const std::string& real_path, const std::string& landing, int error);

// atomic_file_put of a path of the path layer, replacing what is there.
// Returns 0, or -1 after printing one line on stderr naming the real file;
// the old file is then kept.
int atomic_file_write(const char* path, const void* bytes, size_t size);

// Renames without replacing what is already at `to`, in any form (a file, a
// folder, a link, dangling or not): 0, or -1 with errno (EEXIST when `to` is
// taken). A file system without the no-replace rename gets a second name
// for the file, then loses the first one.
int rename_without_replacing(const std::string& from, const std::string& to);

// The name of the file (without folder) that `name` (a file name without
// folder) is one of atomic_file_put's temporaries of; empty when it is none.
std::string atomic_file_temporary_of(const std::string& name);

// Removes the temporaries of `path` (beside the file its links lead to) that
// a stopped save left: regular files of exactly that pattern, last changed
// before `before` (a wall-clock time) or later than now (a clock stepped
// back), and locked by no writer. Files named any other way are never touched.
// Returns how many were removed. Only a folder that the path names is looked
// in: an empty path, or a name without a folder, never means the current
// folder, and nothing is removed for it.
int atomic_file_remove_stale(const char* path, const timespec& before);

// The same for the temporaries in `folder` (a path of this file system,
// ending with '/'; empty names none) of every file whose name `is_target`
// takes.
int atomic_file_remove_stale_in(const std::string& folder, const std::function<bool(const std::string&)>& is_target,
                                const timespec& before);

// The rule of both for the files of `folder` whose names `is_left_over`
// takes (for a writer's own patterns only): regular files, last changed
// before `before` or later than now, locked by no writer. An empty folder
// names none: nothing is removed.
int atomic_file_remove_left_over_in(const std::string& folder,
                                    const std::function<bool(const std::string&)>& is_left_over,
                                    const timespec& before);

// Whether a file can be written in the folder of `path` (tried with a
// temporary that is removed at once; `path` itself, a link or not, plays no
// part); false with *why set when not.
bool atomic_file_can_write_beside(const char* path, std::string* why);
