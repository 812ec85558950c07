// The pieces of a screenshot that need no device: numbered file names, the
// conversion of back-buffer rows to RGB, and the 24-bit TGA file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

enum class ScreenPixelFormat { X8R8G8B8, R5G6B5, X1R5G5B5 };

// The first of prefix0000.tga, prefix0001.tga, ..., prefix9999.tga,
// prefix10000.tga, ... that names nothing at all in the prefix's folder, in
// any letter case (no file, folder, link, dangling or not...), as a path of
// this file system. `prefix` is a path of the path layer, a folder and the
// names' start (".../Captures/screenshot"); the folder is listed once.
std::string screenshot_next_name(const char* prefix);

// Removes the temporaries that stopped captures named as
// screenshot_next_name names them left in the prefix's folder, as
// atomic_file_remove_stale does for a save's. Returns how many were removed;
// a prefix without a folder (no captures folder) removes nothing.
int screenshot_remove_stale(const char* prefix, const timespec& before);

// Converts one row of width pixels to red, green, blue bytes.
void screenshot_convert_row(ScreenPixelFormat format, const uint8_t* row, int width, uint8_t* rgb);

// The image descriptor bit of a TGA whose first stored row is the top one.
constexpr uint8_t TGA_TOP_LEFT_ORIGIN = 0x20;

// Writes an uncompressed 24-bit TGA (top-down rows of blue, green, red, with
// the top-left origin in its descriptor) from top-down RGB rows, as a new
// file at `real_path` (a path of this file system) made whole through a
// temporary: nothing is left under either name when the write fails. Returns
// 0, or the errno of what failed (EEXIST when the name is taken).
int screenshot_write_tga(const std::string& real_path, const uint8_t* rgb, int width, int height);

// Saves the picture as the next free prefixNNNN.tga (screenshot_next_name).
// Returns 0, or -1 when it could not be saved: the first failure of the
// process is said on stderr, naming the real file and why.
int screenshot_save(const char* prefix, const uint8_t* rgb, int width, int height);

// Any thread, for the last words of a process ending at once: says the
// capture screenshot_save is writing, when one is, as lost, or once its
// rename is asked of the disk, as a file that may be there or not.
void screenshot_say_cut_short();
