// Whether a PNG file is whole: the reader itself makes what it can of a
// damaged file (rows it cannot reach stay empty), which suits pictures but not
// files without which the game cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/image.h"

// What is wrong with the file's bytes, or empty when nothing is: no bytes,
// fewer than a signature's, a missing signature, a chunk cut short or failing its CRC, no end chunk, or no
// picture the reader can make of it.
std::string png_file_fault(const uint8_t* bytes, size_t size);
// The same but the last: for a file the reader has already made a picture of.
std::string png_chunks_fault(const uint8_t* bytes, size_t size);
// Reads the picture of a whole file into `image` as png_read_memory does in
// `mode`: empty, or png_file_fault's words with `image` left empty.
std::string png_read_whole(const uint8_t* bytes, size_t size, Image& image, int mode);
