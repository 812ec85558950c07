// Every simple .3D mesh and every model the game and its screens load goes
// through here: a file that gives no mesh is said once on stderr, with what
// the game does instead.
#pragma once

struct Object3D;

// The mesh (release with delete), or null, the file said with `instead`.
Object3D* game_mesh_load(const char* path, const char* instead);

// Says the model file that gave a scene without the meshes the game needs:
// why it cannot be read (as the file layer words it, or "larger than 64 MB"),
// that it is empty or too short to hold a model, or that it lacks them, then
// `instead`.
void game_model_report(const char* path, const char* instead);
