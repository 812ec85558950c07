// Why a picture file gives no picture, or only part of one: the readers make
// what they can of a damaged file and say nothing, the game says this.
#pragma once

#include <string>

// What is wrong with the PNG or JPEG 2000 file (told apart by its name, as
// the readers do), including that it cannot be read, or empty when it is whole.
std::string picture_file_fault(const char* path);

// Says on stderr, once per file, why the picture file gave no pixels (it is
// missing, or its fault) followed by what the game does `instead`, or what
// is wrong with a PNG file that the reader read in part ("drawn in part").
void picture_report(const std::string& file, bool has_pixels, const char* instead);
