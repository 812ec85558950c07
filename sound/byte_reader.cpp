#include "sound/byte_reader.h"

#include <cstdio>

#include "platform/win32/win_files.h"

bool sound_file_read_all(const char* path, std::vector<uint8_t>& out, size_t max_bytes, bool* too_large)
{
    out.clear();
    if (too_large)
        *too_large = false;
    FILE* file = win_fopen(path, "rb");
    if (!file)
        return false;
    uint8_t chunk[65536];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (out.size() + got > max_bytes) {
            ok = false;
            if (too_large)
                *too_large = true;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    std::fclose(file);
    if (!ok)
        out.clear();
    return ok;
}
