#include <string>

#include "media/jp2_read.h"
#include "media/png_read.h"
#include "platform/win32/win_files.h"

std::string image_file_found(const char* path)
{
    if (!path) return std::string();
    std::string base(path);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    for (const char* extension : {".png", ".jp2", ".j2k"}) {
        const std::string name = base + extension;
        if (win_path_exists(name.c_str())) return name;
    }
    return std::string();
}

void image_load(const char* path, Image& image, int mode)
{
    const std::string name = image_file_found(path);
    if (name.empty()) return;
    const size_t dot = name.rfind('.');
    if (name.compare(dot, std::string::npos, ".png") == 0)
        png_read(name.c_str(), image, mode);
    else
        jp2_read(name.c_str(), image, mode);
}
