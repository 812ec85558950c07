#include "media/text/font_face_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "media/media_file.h"
#include "platform/win32/win_files.h"

FT_FaceRec_* font_face_open(FT_LibraryRec_* library, const char* path, std::vector<uint8_t>& bytes)
{
    FT_Face face = nullptr;
    if (library && path && win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES) &&
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0)
        return face;
    std::vector<uint8_t>().swap(bytes);
    return nullptr;
}
