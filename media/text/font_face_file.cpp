#include "media/text/font_face_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "media/media_file.h"
#include "platform/win32/win_files.h"

namespace {

std::string freetype_fault(FT_Error error)
{
    switch (error) {
    case FT_Err_Unknown_File_Format:
        return "not a font file FreeType knows (damaged or cut short)";
    case FT_Err_Invalid_File_Format:
        return "a damaged font file";
    default:
        return "FreeType cannot open it as a font (error " + std::to_string(error) + ")";
    }
}

}  // namespace

FT_FaceRec_* font_face_open(FT_LibraryRec_* library, const char* path, std::vector<uint8_t>& bytes,
                            std::string* fault)
{
    if (!library || !path || !win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, fault)) return nullptr;
    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face); error != 0) {
        if (fault) *fault = freetype_fault(error);
        std::vector<uint8_t>().swap(bytes);
        return nullptr;
    }
    return face;
}
