#include "sound/byte_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/win_files.h"

namespace {

std::string open_fault(int error)
{
    return error == ENOENT ? std::string("missing") : "cannot be read (" + std::string(std::strerror(error)) + ")";
}

}  // namespace

bool sound_file_read_all(const char* path, std::vector<uint8_t>& out, size_t max_bytes, std::string* fault)
{
    out.clear();
    FILE* file = win_fopen(path, "rb");
    if (!file) {
        if (fault)
            *fault = open_fault(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (out.size() + got > max_bytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    const int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (ok && read_error) {
        ok = false;
        if (fault)
            *fault = open_fault(read_error);
    } else if (!ok && fault) {
        *fault = "larger than " + std::to_string(max_bytes >> 20) + " MB";
    }
    if (!ok)
        out.clear();
    return ok;
}
