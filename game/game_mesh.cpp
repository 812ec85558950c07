#include "game/game_mesh.h"

#include <string>

#include "engine/core/file_report.h"
#include "media/mesh3d_read.h"

Object3D* game_mesh_load(const char* path, const char* instead)
{
    std::string fault;
    Object3D* mesh = mesh3d_read(path, &fault);
    if (!mesh) load_report(path, fault + ": " + instead);
    return mesh;
}
