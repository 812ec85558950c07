// The player's folders: the game folder named in "repertoire.ini" with its
// captures, saves and data sub-folders and the three personal level folders.
//
// GamePath forms: "X:\..." is a drive path of the path layer; "/..." is an
// absolute path; "\..." lies on the start drive (the drive letter of the
// start folder when it has one, else "c"); anything else is relative to the
// start folder, and moves under $XDG_DATA_HOME/orvinax/ when it cannot be
// made or written there.
#pragma once

#include <string>

extern std::string g_saves_dir;       // ".../<SubDir2>/"
extern std::string g_captures_dir;    // ".../<SubDir1>/"
// The start of the captures' names: g_captures_dir + CAPTURE_NAME_START + "0000.tga"...
constexpr const char* CAPTURE_NAME_START = "screenshot";
extern std::string g_config_path;     // g_saves_dir + "config.txt"
extern std::string g_highscores_path; // g_saves_dir + "highscores.dat"
// The saves folder could not be written at start-up (said then, once): this
// run saves neither settings nor scores.
extern bool g_saves_unwritable;

// Builds the folders and paths from the current directory and the user
// data folder (xdg_data_home), and removes the temporary files a stopped save
// left in the saves folder, a stopped capture in the captures folder and a
// stopped level save in the personal folders (only those: see atomic_file.h
// and level_folder_remove_stale). On a first run
// (no config.txt) writes the default settings, and the reset high scores
// when there is no score file. Without a user data folder, says why on
// stderr and leaves every path empty: the game then saves nothing.
void paths_init();

// The same with the start folder and the user data folder given.
void paths_init_at(const std::string& start_dir, const std::string& user_data_dir);

