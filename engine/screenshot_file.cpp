#include "engine/screenshot_file.h"

#include "engine/core/helpers.h"
#include "platform/win32/win_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int screenshot_next_name(const char* prefix, char* name, size_t name_size)
{
    for (long n = 0; n < 100000000L; ++n) {
        int written = snprintf(name, name_size, "%s%04ld.tga", prefix, n);
        if (written < 0 || static_cast<size_t>(written) >= name_size)
            return -1;
        if (!file_exists(name))
            return 0;
    }
    return -1;
}

void screenshot_convert_row(ScreenPixelFormat format, const uint8_t* row, int width, uint8_t* rgb)
{
    for (int x = 0; x < width; ++x, rgb += 3) {
        if (format == ScreenPixelFormat::X8R8G8B8) {
            const uint8_t* p = row + x * 4;
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
            continue;
        }
        unsigned p = row[x * 2] | (row[x * 2 + 1] << 8);
        if (format == ScreenPixelFormat::R5G6B5) {
            rgb[0] = static_cast<uint8_t>((p >> 8) & 0xF8);
            rgb[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
        } else {
            rgb[0] = static_cast<uint8_t>((p >> 7) & 0xF8);
            rgb[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
        }
        rgb[2] = static_cast<uint8_t>((p & 0x1F) << 3);
    }
}

int screenshot_write_tga(const char* path, const uint8_t* rgb, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return -1;
    size_t row_bytes = static_cast<size_t>(width) * 3;
    uint8_t* bgr = static_cast<uint8_t*>(malloc(row_bytes * height));
    if (!bgr)
        return -1;
    for (size_t i = 0; i < row_bytes * height; i += 3) {
        bgr[i + 0] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i + 0];
    }
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 24;
    // Rows are stored from the top of the screen: the descriptor says so with
    // its top-left origin bit, which every viewer honours or never needs.
    header[17] = TGA_TOP_LEFT_ORIGIN;
    int result = -1;
    FILE* file = win_fopen(path, "wb");
    if (file) {
        bool ok = fwrite(header, 1, sizeof header, file) == sizeof header &&
                  fwrite(bgr, 1, row_bytes * height, file) == row_bytes * height;
        if (fclose(file) == 0 && ok)
            result = 0;
    }
    free(bgr);
    return result;
}
