// JPEG 2000 pictures (.jp2 files or bare .j2k codestreams) through OpenJPEG,
// and picture lookup by base name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/image.h"

// Fills the Image from the codestream found in the file (the first
// FF 4F FF 51). Each sample gives its low byte. 1 component: grey; 3: RGB with
// alpha by the AlphaMode; 4: RGBA; other counts: the size and no pixels. The
// Image is left unchanged when the file cannot be read, holds no codestream,
// does not decode, is too large, or has components of different sizes.
void jp2_read(const char* path, Image& image, int mode);
void jp2_read_memory(const uint8_t* bytes, size_t size, Image& image, int mode);
// What keeps the file's bytes from giving a picture with pixels, or empty.
std::string jp2_file_fault(const uint8_t* bytes, size_t size);

// Loads the first of base.png, base.jp2 and base.j2k that exists, base being
// the path cut at its last '.' (the whole path when it has none). Leaves the
// Image unchanged when none exists. An entry that is there but is no file it
// can read (a socket, a device...) is the one taken, so that it can be said.
void image_load(const char* path, Image& image, int mode);
// The file that image_load reads for the path; empty when none exists.
std::string image_file_found(const char* path);
