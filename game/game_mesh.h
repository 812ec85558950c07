// Every simple .3D mesh the game and its screens load goes through here: a
// mesh file that gives no mesh is said once on stderr, with what the game
// does instead.
#pragma once

struct Object3D;

// The mesh (release with delete), or null, the file said with `instead`.
Object3D* game_mesh_load(const char* path, const char* instead);
