// The files without which the front end cannot be used (the menu fonts, the
// text tables and the main description) checked for being readable and
// whole before the window is made: a damaged one would leave a menu that
// can neither start a game nor quit.
#pragma once

// The texts the front end shows, 0..FRONT_END_TEXT_COUNT - 1: a text table
// must hold them all before its "END".
constexpr int FRONT_END_TEXT_COUNT = 84;

// Checks the files in the game folder (the working directory). Returns 0, or
// 2 after printing, under the folder's name, each damaged file and why.
int start_up_files_check(const char* folder);
