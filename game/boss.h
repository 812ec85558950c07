// The boss of a level.
#pragma once

// Reads the boss file, compiles and binds its script; true when the boss is
// ready to play.
bool boss_load(const char* path);
// Frees the boss loaded with the level.
void boss_free();
