/*
 * Reads a font file into the caller's buffer, opens face 0 over it and sizes it, giving up at the
 * first step that fails. The failures of the two FreeType steps are put into words here, while the
 * read is handed `fault` to fill itself.
 */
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

std::string size_fault(FT_Error error)
{
    if (error == FT_Err_Invalid_Pixel_Size) return "a font of fixed sizes only, none of them the size its texts take";
    return "FreeType cannot size its glyphs (error " + std::to_string(error) + ")";
}

}  // namespace

FT_FaceRec_* font_face_open(FT_LibraryRec_* library, const char* path, long char_width, long char_height,
                            std::vector<uint8_t>& bytes, std::string* fault)
{
    if (!library || !path || !win_read_file(path, bytes, MEDIA_FILE_MAX_BYTES, fault)) return nullptr;
    FT_Face face = nullptr;
    std::string why;
    if (const FT_Error error = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face); error != 0) {
        why = freetype_fault(error);
    } else if (const FT_Error sized = FT_Set_Char_Size(face, char_width, char_height, 0, 0); sized != 0) {
        why = size_fault(sized);
        // FreeType keeps pointers into the buffer, so the face has to be closed before the swap
        // below frees it.
        FT_Done_Face(face);
    } else {
        return face;
    }
    if (fault) *fault = why;
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(bytes);
    return nullptr;
}
