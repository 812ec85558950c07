// The session's game folder: its three personal level folders filled as a
// player's would be (31 levels in "personal 1", levels with and without a
// boss in "personal 2", damaged files and things that are not level files in
// "personal 3"), and its captures.
#pragma once

#include <string>
#include <vector>

// Empties the personal folders and writes their files again. Needs the
// game's folder globals and its working folder (the data set's).
void folders_seed();
// Removes the screenshots the session took.
void folders_clear_captures();
// The names the seeded folders hold, without ".niv": typed in the save
// dialog, they take the replace question.
const std::vector<std::string>& folders_level_names();
