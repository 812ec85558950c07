// Packed text files and packed blocks with every filter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/packed_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    size_t n = 0;
    free(packed_text_unpack(input.data(), input.size(), &n));
    // The first five bytes are parameters and the rest is payload: the first field stays in 0 to
    // 5, and bytes 1, 2, 0 give 513, low byte first.
    if (size >= 5) {
        PackedBlock block{data[0] % 6, int(size - 5), unsigned(data[1] | data[2] << 8 | data[3] << 16), input.data() + 5};
        free(packed_block_unpack(block));
    }
    return 0;
}
