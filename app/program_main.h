// The Linux entry of the program: reads the arguments, finds the game folder,
// runs the game in its window and ends SDL. Returns the exit code: 0 after a
// normal end, 1 when no video device could be made, 2 for missing game data
// or a bad argument, 3 when a signal or a lost display ended it and a save
// it was due to make was not made.
#pragma once

int program_main(int argc, char** argv);
