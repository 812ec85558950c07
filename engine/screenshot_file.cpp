#include "engine/screenshot_file.h"

#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t TGA_HEADER_BYTES = 18;
constexpr int NAME_ATTEMPTS = 3;

}  // namespace

namespace {

// Said once per process: a disk that is full stays full for every F9.
std::atomic<bool> g_failure_said{false};

// Whether anything at all has the name: a file, a folder, a socket, a link
// (dangling or not)...
bool name_taken(const char* path)
{
    struct stat info;
    return lstat(win_resolve_path(path).c_str(), &info) == 0;
}

}  // namespace

int screenshot_next_name(const char* prefix, char* name, size_t name_size)
{
    for (long n = 0; n < 100000000L; ++n) {
        int written = snprintf(name, name_size, "%s%04ld.tga", prefix, n);
        if (written < 0 || static_cast<size_t>(written) >= name_size)
            return -1;
        if (!name_taken(name))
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

int screenshot_write_tga(const char* path, const uint8_t* rgb, int width, int height, std::string* real_path)
{
    *real_path = win_resolve_path(path);
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return EINVAL;
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> file(TGA_HEADER_BYTES + row_bytes * height);
    uint8_t* header = file.data();
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width & 0xFF);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 0xFF);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 24;
    // Rows are stored from the top of the screen: the descriptor says so with
    // its top-left origin bit, which every viewer honours or never needs.
    header[17] = TGA_TOP_LEFT_ORIGIN;
    uint8_t* bgr = file.data() + TGA_HEADER_BYTES;
    for (size_t i = 0; i < row_bytes * height; i += 3) {
        bgr[i + 0] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i + 0];
    }
    std::string landing;
    return atomic_file_put(*real_path, file.data(), file.size(), AtomicPut::KeepExisting, &landing);
}

int screenshot_save(const char* prefix, const uint8_t* rgb, int width, int height)
{
    std::vector<char> name(strlen(prefix) + 32);
    std::string real_path = win_resolve_path(prefix);
    int error = ENAMETOOLONG;
    // A name taken between the choice and the write is passed over.
    for (int attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        if (screenshot_next_name(prefix, name.data(), name.size()) != 0) break;
        error = screenshot_write_tga(name.data(), rgb, width, height, &real_path);
        if (error != EEXIST) break;
    }
    if (error == 0) return 0;
    if (!g_failure_said.exchange(true))
        fprintf(stderr, "Cannot save the screenshot %s: %s; later failures this run are not said\n",
                real_path.c_str(), strerror(error));
    return -1;
}
