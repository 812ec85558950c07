// The pieces of a screenshot that need no device: numbered file names, the
// conversion of back-buffer rows to RGB, and the 24-bit TGA file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ScreenPixelFormat { X8R8G8B8, R5G6B5, X1R5G5B5 };

// Writes into name the first of prefix0000.tga, prefix0001.tga, ...,
// prefix9999.tga, prefix10000.tga, ... that names nothing at all (no file,
// folder, link, dangling or not...). Returns 0, or -1 when the name does not
// fit.
int screenshot_next_name(const char* prefix, char* name, size_t name_size);

// Converts one row of width pixels to red, green, blue bytes.
void screenshot_convert_row(ScreenPixelFormat format, const uint8_t* row, int width, uint8_t* rgb);

// The image descriptor bit of a TGA whose first stored row is the top one.
constexpr uint8_t TGA_TOP_LEFT_ORIGIN = 0x20;

// Writes an uncompressed 24-bit TGA (top-down rows of blue, green, red, with
// the top-left origin in its descriptor) from top-down RGB rows, as a new
// file at `path` (a path of the path layer) made whole through a temporary:
// nothing is left under either name when the write fails. Returns 0, or the
// errno of what failed (EEXIST when the name is taken); *real_path is the
// file's path on this file system.
int screenshot_write_tga(const char* path, const uint8_t* rgb, int width, int height, std::string* real_path);

// Saves the picture as the next free prefixNNNN.tga (screenshot_next_name).
// Returns 0, or -1 when it could not be saved: the first failure of the
// process is said on stderr, naming the real file and why.
int screenshot_save(const char* prefix, const uint8_t* rgb, int width, int height);
