// Deflate-packed blocks with a byte-delta filter, and packed text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A raw deflate stream whose inflated bytes went through one of five filters:
// 0 none, 1 two interleaved halves of byte deltas at stride 2, 2/3/4 byte
// deltas at stride 1/4/3.
struct PackedBlock {
    int filter = 0;
    int packed_length = 0;
    unsigned unpacked_size = 0;
    const uint8_t* data = nullptr;  // the caller's
};

// A new malloc'd buffer of unpacked_size bytes holding the inflated and
// unfiltered data; bytes a short stream did not produce are zero. Null for an
// empty block, an unknown filter, or an unpacked size that no deflate stream
// of packed_length bytes can reach.
uint8_t* packed_block_unpack(const PackedBlock& block);

// Undoes a filter in place over n bytes; returns 0, or -1 for an unknown filter.
int packed_block_unfilter(int filter, uint8_t* bytes, size_t n);

// Text files may be stored packed behind a 12-byte header: "zzz\0" (raw
// deflate of the text) or "zzw\0" (filter-1 packed block), then the u32
// unpacked and packed sizes.
int packed_text_is_packed(const uint8_t* bytes, size_t size);

// The text of a packed text file held in memory: a new malloc'd buffer of
// *text_size bytes plus a terminating zero. Null when the bytes are not a
// packed text or its header is damaged.
char* packed_text_unpack(const uint8_t* bytes, size_t size, size_t* text_size);

// Reads a text file that may be packed: a new malloc'd, zero-terminated buffer
// with the plain text (unpacked when needed) and its length in *text_size;
// null when the file cannot be read or its packed form is damaged, with why
// in *fault when given (the file layer's words, "larger than 64 MB"...).
char* packed_text_load(const char* path, size_t* text_size, std::string* fault = nullptr);
