// JPEG 2000 files held in memory, and what is wrong with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/jp2_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    Image image;
    jp2_read_memory(input.data(), input.size(), image, 1);
    free(image.pixels);
    jp2_file_fault(input.data(), input.size());
    return 0;
}
