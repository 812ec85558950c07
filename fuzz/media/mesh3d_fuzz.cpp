// Simple .3D meshes held in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/mesh3d_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    delete mesh3d_read_memory(input.data(), input.size());
    return 0;
}
