#include <string>

#include "engine/core/helpers.h"
#include "media/jp2_read.h"
#include "media/png_read.h"

void image_load(const char* path, Image& image, int mode)
{
    if (!path) return;
    std::string base(path);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
    const std::string png = base + ".png";
    if (file_exists(png.c_str())) {
        png_read(png.c_str(), image, mode);
        return;
    }
    for (const char* extension : {".jp2", ".j2k"}) {
        const std::string name = base + extension;
        if (file_exists(name.c_str())) {
            jp2_read(name.c_str(), image, mode);
            return;
        }
    }
}
