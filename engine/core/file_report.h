// Damaged data said on stderr: each load of the game's own files that fails
// or falls back prints "FILE: what", naming the file as the file system names
// it (its real spelling, from the root), once per file in a run (levels load
// the same files again and again).
#pragma once

#include <string>
#include <vector>

// Prints "FILE: what" unless this file was reported already.
void load_report(const char* path, const std::string& what);

// The same for several lines about one file: all of them, the first time.
void load_report_lines(const char* path, const std::vector<std::string>& lines);

// The real path of a Windows-style path, from the root of the file system.
std::string load_report_path(const char* path);

// The items of a list as a line says them: "a", "a and b", "a, b and c".
std::string report_list_words(const std::vector<std::string>& items);

// Prints "FILE: what" for the file at the real path `real`, each time: for a
// player's own file, whose every failed load or save is said.
void file_report_line(const std::string& real, const std::string& what);
