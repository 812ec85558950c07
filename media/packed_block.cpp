#include "media/packed_block.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/inflate.h"
#include "media/media_file.h"
#include "platform/win32/win_files.h"

namespace {

// No deflate stream expands more than 1032 times (a 258-byte match per two
// bits); a larger size is a damaged header, not a reason to allocate.
bool size_reachable(size_t packed, size_t unpacked)
{
    return unpacked <= uint64_t(packed) * 1032 + 64;
}

// Inflates into a new zeroed buffer with room for `slack` more bytes.
uint8_t* inflate_new(const uint8_t* data, size_t packed, unsigned unpacked, size_t slack)
{
    if (!data || !size_reachable(packed, unpacked)) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(calloc(size_t(unpacked) + slack, 1));
    if (!out) return nullptr;
    g_inflate_limit = unpacked;
    inflate_reset_pool();
    inflate_stream(data, packed, out, 0);
    inflate_reset_pool();
    return out;
}

uint32_t read_u32_le(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void add_previous(uint8_t* bytes, size_t n, size_t stride)
{
    for (size_t i = stride; i < n; i++) bytes[i] = uint8_t(bytes[i] + bytes[i - stride]);
}

}  // namespace

int packed_block_unfilter(int filter, uint8_t* bytes, size_t n)
{
    switch (filter) {
    case 0:
        return 0;
    case 1: {
        // Interleave the two halves back; an odd last byte stays where it is.
        uint8_t* e = static_cast<uint8_t*>(malloc(n ? n : 1));
        if (!e) return -1;
        const size_t half = n / 2;
        for (size_t i = 0; i < half; i++) {
            e[2 * i] = bytes[i];
            e[2 * i + 1] = bytes[half + i];
        }
        if (n & 1) e[n - 1] = bytes[n - 1];
        memcpy(bytes, e, n);
        free(e);
        add_previous(bytes, n, 2);
        return 0;
    }
    case 2:
        add_previous(bytes, n, 1);
        return 0;
    case 3:
        add_previous(bytes, n, 4);
        return 0;
    case 4:
        add_previous(bytes, n, 3);
        return 0;
    default:
        return -1;
    }
}

uint8_t* packed_block_unpack(const PackedBlock& block)
{
    if (block.unpacked_size == 0 || block.packed_length <= 0 || block.filter < 0 || block.filter > 4) return nullptr;
    uint8_t* out = inflate_new(block.data, size_t(block.packed_length), block.unpacked_size, 0);
    if (out) packed_block_unfilter(block.filter, out, block.unpacked_size);
    return out;
}

int packed_text_is_packed(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4) return 0;
    return (memcmp(bytes, "zzz\0", 4) == 0 || memcmp(bytes, "zzw\0", 4) == 0) ? 1 : 0;
}

char* packed_text_unpack(const uint8_t* bytes, size_t size, size_t* text_size)
{
    if (!packed_text_is_packed(bytes, size) || size < 12) return nullptr;
    const unsigned unpacked = read_u32_le(bytes + 4);
    size_t packed = read_u32_le(bytes + 8);
    // A body cut short is read as far as it goes.
    if (packed > size - 12) packed = size - 12;
    const int filter = bytes[2] == 'w' ? 1 : 0;
    uint8_t* text = inflate_new(bytes + 12, packed, unpacked, 1);
    if (!text) return nullptr;
    packed_block_unfilter(filter, text, unpacked);
    text[unpacked] = 0;
    if (text_size) *text_size = unpacked;
    return reinterpret_cast<char*>(text);
}

char* packed_text_load(const char* path, size_t* text_size, std::string* fault)
{
    std::vector<uint8_t> bytes;
    if (!win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, fault)) return nullptr;
    if (packed_text_is_packed(bytes.data(), bytes.size())) {
        char* text = packed_text_unpack(bytes.data(), bytes.size(), text_size);
        if (!text && fault) *fault = "a packed text whose header or data is damaged";
        return text;
    }
    char* text = static_cast<char*>(malloc(bytes.size() + 1));
    if (!text) {
        if (fault) *fault = "no memory for its text";
        return nullptr;
    }
    if (!bytes.empty()) memcpy(text, bytes.data(), bytes.size());
    text[bytes.size()] = 0;
    if (text_size) *text_size = bytes.size();
    return text;
}
