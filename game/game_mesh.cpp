#include "game/game_mesh.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/file_report.h"
#include "media/media_file.h"
#include "media/mesh3d_read.h"
#include "platform/win32/win_files.h"

Object3D* game_mesh_load(const char* path, const char* instead)
{
    std::string fault;
    Object3D* mesh = mesh3d_read(path, &fault);
    if (!mesh) load_report(path, fault + ": " + instead);
    return mesh;
}

namespace {

// The longest of the models' headers ("QEV3Dv1.1"; "3Dv1.0" and "B!" are
// shorter): a file of fewer bytes holds no model.
constexpr size_t MODEL_HEADER_MAX = 9;

}  // namespace

void game_model_report(const char* path, const char* instead)
{
    std::vector<uint8_t> bytes;
    std::string fault;
    if (win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, &fault)) {
        const size_t size = bytes.size();
        if (size == 0) fault = "empty";
        else if (size < MODEL_HEADER_MAX)
            fault = "too short to be a model (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
        else fault = "not all of the model's parts can be read from it";
    }
    load_report(path, fault + ": " + instead);
}
