// The program: game_d3d9 or game_d3d8, by the renderer form of the libraries it links.
#include "app/program_main.h"

int main(int argc, char** argv) { return program_main(argc, argv); }
