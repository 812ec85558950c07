#include "game/game_mesh.h"

#include <string>

#include "engine/core/file_report.h"
#include "media/mesh3d_read.h"
#include "platform/win32/win_files.h"

Object3D* game_mesh_load(const char* path, const char* instead)
{
    std::string fault;
    Object3D* mesh = mesh3d_read(path, &fault);
    if (!mesh) load_report(path, fault + ": " + instead);
    return mesh;
}

void game_model_report(const char* path, const char* instead)
{
    const std::string fault = win_read_fault(path);
    load_report(path, (fault.empty() ? std::string("not all of the model's parts can be read from it") : fault) +
                          ": " + instead);
}
