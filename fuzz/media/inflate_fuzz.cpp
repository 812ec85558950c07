// Raw deflate and zlib streams into a fixed output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/inflate.h"

// Both decoders get the same bytes and write into one 65536-byte buffer, whose size
// g_inflate_limit carries; the pool is reset before each, so neither starts with it used.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    std::vector<uint8_t> out(1 << 16);
    g_inflate_limit = unsigned(out.size());
    inflate_reset_pool();
    inflate_stream(input.data(), input.size(), out.data(), 0);
    inflate_reset_pool();
    inflate_zlib_stream(input.data(), input.size(), out.data(), 0);
    return 0;
}
