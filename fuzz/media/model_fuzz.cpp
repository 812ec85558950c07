// Model files of every form, read into one scene, with smooth normals
// chosen by the last byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    Scene scene;
    scene.smooth_normals = size ? data[size - 1] & 1 : 0;
    scene.load_memory(input.data(), input.size());
    scene.find_node("body");
    scene.material_at(3);
    scene.texture_at(-1);
    return 0;
}
