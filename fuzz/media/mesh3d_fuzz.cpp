// Simple .3D meshes held in memory, and what is wrong with them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/mesh3d_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    std::string fault;
    delete mesh3d_read_memory(input.data(), input.size(), &fault);
    return 0;
}
