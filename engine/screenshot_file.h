// The pieces of a screenshot that need no device: numbered file names, the
// conversion of back-buffer rows to RGB, and the 24-bit TGA file itself.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ScreenPixelFormat { X8R8G8B8, R5G6B5, X1R5G5B5 };

// Writes into name the first of prefix0000.tga, prefix0001.tga, ...,
// prefix9999.tga, prefix10000.tga, ... that does not exist. Returns 0, or -1
// when the name does not fit.
int screenshot_next_name(const char* prefix, char* name, size_t name_size);

// Converts one row of width pixels to red, green, blue bytes.
void screenshot_convert_row(ScreenPixelFormat format, const uint8_t* row, int width, uint8_t* rgb);

// The image descriptor bit of a TGA whose first stored row is the top one.
constexpr uint8_t TGA_TOP_LEFT_ORIGIN = 0x20;

// Writes an uncompressed 24-bit TGA (top-down rows of blue, green, red, with
// the top-left origin in its descriptor) from top-down RGB rows. Returns 0, or -1 when the file cannot be written.
int screenshot_write_tga(const char* path, const uint8_t* rgb, int width, int height);
