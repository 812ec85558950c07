// PNG files held in memory, with the alpha mode from the last byte, and the
// check of their wholeness.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/png_check.h"
#include "media/png_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    Image image;
    png_read_memory(input.data(), input.size(), image, size ? data[size - 1] & 7 : 0);
    if (uint64_t(image.width) * uint64_t(image.height) <= (1u << 20)) image_expand_grey(image);
    free(image.pixels);
    png_file_fault(input.data(), input.size());
    return 0;
}
