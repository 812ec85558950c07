// Writers of deflate data for the formats the game reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Raw deflate (RFC 1951) of the bytes: fixed-code blocks with greedy matches
// found through a hash of the next three bytes.
std::vector<uint8_t> deflate_compress(const uint8_t* data, size_t size);
// Raw deflate made of stored blocks only.
std::vector<uint8_t> deflate_store(const uint8_t* data, size_t size);
// A zlib stream (RFC 1950) around deflate_compress, with its Adler-32.
std::vector<uint8_t> zlib_compress(const uint8_t* data, size_t size);
