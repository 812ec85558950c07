// The program game_d3d9.
#include "app/program_main.h"

int main(int argc, char** argv) { return program_main(argc, argv); }
