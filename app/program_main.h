// The Linux entry of the program: reads the arguments, finds the game folder,
// runs the game in its window and ends SDL. Returns the exit code: 0 after a
// normal end, 1 when no video device could be made, 2 for missing game data
// or a bad argument, 3 when a signal ended it and its saves failed.
#pragma once

int program_main(int argc, char** argv);
