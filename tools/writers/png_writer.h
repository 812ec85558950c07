// A minimal PNG writer: IHDR, [PLTE], IDAT..., IEND and nothing else, the
// layout the game's reader takes (8-bit, not interlaced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PngWriteOptions {
    int colour_type = 6;             // 0 grey, 2 RGB, 3 palette, 6 RGBA
    int filter = 0;                  // row filter 0-4, or -1 to cycle through 0..4 by row
    int idat_chunks = 1;             // the image data split over this many IDAT chunks
    const uint8_t* palette = nullptr;  // RGB triples for colour type 3
    int palette_entries = 0;
};

// pixels: rows of width x (1, 3, 1 or 4) bytes by colour type.
std::vector<uint8_t> png_write_memory(int width, int height, const uint8_t* pixels, const PngWriteOptions& options);
// Returns 0, or -1 when the file cannot be written.
int png_write_file(const char* path, int width, int height, const uint8_t* pixels, const PngWriteOptions& options);

// Appends one chunk with its length and CRC.
void png_append_chunk(std::vector<uint8_t>& file, const char* type, const uint8_t* data, size_t length);
