// PNG pictures: 8-bit grey, RGB, palette and RGBA without interlace. Every
// other layout, and any file too damaged to have a picture size, gives an
// empty Image. Chunks are walked to IEND or the end of the file; IDAT chunks
// with a bad CRC are dropped, and rows the data does not reach stay zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/image.h"

// Largest picture side, and pixel count, the reader accepts.
constexpr uint32_t PNG_MAX_SIDE = 16384;
constexpr uint64_t PNG_MAX_PIXELS = uint64_t(1) << 24;

// What keeps the reader from reading a picture with this IHDR data (13
// bytes), or empty: its size, bit depth, interlace or colour type.
std::string png_header_fault(const uint8_t* ihdr);

// Fills the Image from the file (an empty Image when it cannot be read).
// RGB pictures get their alpha from the AlphaMode (Opaque .. MagentaKey).
void png_read(const char* path, Image& image, int mode);
// The same for a file already in memory.
void png_read_memory(const uint8_t* bytes, size_t size, Image& image, int mode);

// The Paeth predictor: left on a tie with up or upper left, up over upper left.
uint8_t png_paeth(uint8_t left, uint8_t up, uint8_t upper_left);
// Reconstructs one row of stride bytes (bpp 1, 3 or 4) from its filtered
// bytes and the previous unfiltered row (zeros for the first row). Filter
// types above 4 are taken as Paeth.
void png_unfilter_row(int filter, int bpp, const uint8_t* filtered, const uint8_t* previous, uint8_t* row, size_t stride);
