// Files named the Windows way. Every file the program opens, tests, creates or
// lists goes through here:
// - '\' and '/' both separate components; a relative path starts at the
//   current directory;
// - a component whose exact spelling does not exist is matched against the
//   folder's entries without regard to letter case (the exact spelling first,
//   else the first match in byte order), so "DATA\AIDE0.TXT" finds
//   "data/Aide0.txt";
// - a name that does not exist yet (a file being written) keeps the case
//   given, its folders still being resolved;
// - a drive prefix "X:" is taken under the folder that win_drive_root names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The real path on this file system that a Windows-style path names.
std::string win_resolve_path(const char* path);

// The real path that win_resolve_path gives when every component is on the
// disk as spelled, found without asking the disk: the name of a file whose
// look-up a stalled disk holds.
std::string win_spelled_path(const char* path);

// fopen through the path layer, for regular files only: a folder, a socket,
// a FIFO or a device is refused as a missing file is (null, errno EISDIR for
// a folder, ENXIO for a socket, EINVAL for the rest; ELOOP for a link loop),
// and the open never waits for another process (a FIFO without a writer
// fails at once instead of blocking).
FILE* win_fopen(const char* path, const char* mode);

// Why the file cannot be opened for reading, in words ("missing", "a folder,
// not a file", ...), or empty when it can.
std::string win_read_fault(const char* path);

// The whole of a file opened by win_fopen: false, with no bytes and what is
// wrong in `fault` (when given, in win_read_fault's words, or "larger than
// ..."), when it cannot be opened or read to its end or holds more than
// `limit` bytes; errno then tells which: that of the open or the read, or
// EFBIG for a file larger than `limit`. The size the file system gives is
// not trusted: reading goes to the real end.
bool win_read_file(const char* path, std::vector<uint8_t>& bytes, size_t limit, std::string* fault = nullptr);

// Reads up to `size` bytes from the descriptor, fewer only at the end of the
// file or on an error (*error then set to its errno). A read that a signal
// interrupts before it took anything (a network or FUSE file system's EINTR)
// is made again.
size_t win_read_up_to(int fd, uint8_t* into, size_t size, int* error);

// A name as the path layer compares names: its ASCII letters in lower case.
std::string win_fold_case(std::string name);

// The real path of a file that another program opens by its name (the page
// a browser shows): resolved like an open and reported like one.
std::string win_resolve_read_path(const char* path);

// Test-only: told of every path resolved for reading (each open in a reading
// mode, and each win_resolve_read_path) with the real path, relative to the
// current directory when the given one was, and whether it exists. Calls may
// come from any thread. Null (the default) in the program.
using WinOpenObserver = void (*)(const std::string& real_path, bool exists);
void win_files_set_open_observer(WinOpenObserver observer);

// 1 when the path names an existing file or folder.
int win_path_exists(const char* path);

// _mkdir: 0 when the folder was created, -1 otherwise (also when it exists).
int win_mkdir(const char* path);

// _chdir: 0 on success, -1 otherwise.
int win_chdir(const char* path);

// The current directory, with '/' separators, as the process sees it.
std::string win_getcwd();

// One entry of a folder listing.
struct WinFindEntry {
    std::string name;   // the entry's own name, as stored
    bool is_directory;
};

// The entries of a folder whose names match the pattern's last component
// ('*' any run, '?' one character, letters without regard to case), e.g.
// "data\\levels\\*.niv"; in byte order of their names; "." and ".." left out.
std::vector<WinFindEntry> win_find_files(const char* pattern);

// The folder under which a drive prefix "X:" is placed ("<root>/x/...").
// Defaults to $GAME_DRIVE_ROOT, else <xdg_data_home>/orvinax/drives; empty
// when the user has no home folder. Tests may set it.
void win_set_drive_root(const char* root);
std::string win_drive_root();
