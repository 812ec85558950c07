// The folder for the user's own data files, by the XDG base-directory rules.
#pragma once

#include <string>

// $XDG_DATA_HOME when it is an absolute path (a relative one is ignored),
// else <home>/.local/share, the home folder being $HOME when it is an
// absolute path, else the user's entry of the password database. Empty when
// there is no home folder, with *why saying what was looked at.
std::string xdg_data_home(std::string* why);
