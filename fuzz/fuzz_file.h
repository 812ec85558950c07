// For readers that take a path: each input is written to one file of this
// process in the temporary folder, replaced at every call and removed when
// the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

struct FuzzInputFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("game_fuzz_" + std::to_string(getpid()) + ".bin")).string();
    ~FuzzInputFile() { std::remove(path.c_str()); }
};

inline const char* fuzz_input_file(const uint8_t* data, size_t size)
{
    static const FuzzInputFile file;
    FILE* out = std::fopen(file.path.c_str(), "wb");
    if (!out) return nullptr;
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    return file.path.c_str();
}
