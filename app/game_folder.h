// Finding the folder that holds the game's data/ and making it the working
// directory, before the window is made.
#pragma once

#include <string>
#include <vector>

// The data files without which the program cannot start, relative to the
// game folder.
extern const char* const GAME_REQUIRED_FILES[5];

// The folders searched, in order: `data_dir` (when given, made absolute
// against the working directory), $GAME_DATA_DIR, the executable's folder
// and the installed data folder beside it. The working directory is never
// searched.
std::vector<std::string> game_folder_candidates(const char* data_dir);

// Changes into the first candidate holding data/ (any letter case); a
// `data_dir` passed over is said on stderr, with why, before the search goes
// on. Returns 0, or 2 after printing every folder tried, every required file
// missing from the chosen folder, or every damaged one (start_up_files_check),
// on stderr.
int app_enter_game_folder(const char* data_dir);
