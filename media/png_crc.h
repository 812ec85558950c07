// The CRC-32 of PNG chunks (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

void png_crc_build_table();
// Continues a CRC register over more bytes (start from 0xFFFFFFFF).
uint32_t png_crc_update(uint32_t crc, const uint8_t* bytes, size_t length);
// The stored CRC of a chunk: over its 4 type bytes, then its data.
uint32_t png_chunk_crc(const uint8_t* type, const uint8_t* data, size_t length);
