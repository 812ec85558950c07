#include "media/text/composition_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/file_report.h"
#include "platform/win32/win_files.h"

namespace {

FT_Library g_freetype = nullptr;

long ceil_pixels(FT_Pos v)
{
    return ((v + 63) & ~FT_Pos(63)) / 64;
}

}  // namespace

FT_LibraryRec_* composition_freetype()
{
    if (!g_freetype && FT_Init_FreeType(&g_freetype) != 0) g_freetype = nullptr;
    return g_freetype;
}

int composition_open_font(CompositionFont& font)
{
    font.face = nullptr;
    FT_Library library = composition_freetype();
    if (!library || font.size <= 0 || font.size > COMPOSITION_FONT_SIZE_MAX) return -1;
    std::string path = std::string(g_composer.base_folder) + "/" + font.file_name;
    if (path.size() > COMPOSITION_PATH_MAX) return -1;
    std::string real = win_resolve_read_path(path.c_str());
    FT_Face face = nullptr;
    if (const FT_Error error = FT_New_Face(library, real.c_str(), 0, &face); error != 0) {
        load_report(real.c_str(), font_open_fault(error, real) + ": the composition's texts in it are not drawn");
        return -1;
    }
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(font.size * 64 * 0.99), 0, 0) != 0 || !face->size) {
        FT_Done_Face(face);
        return -1;
    }
    font.face = face;
    font.ascender = int(ceil_pixels(FT_MulFix(face->bbox.yMax, face->size->metrics.y_scale)));
    font.descender = int(ceil_pixels(FT_MulFix(face->bbox.yMin, face->size->metrics.y_scale)));
    font.bold_advance = int(face->size->metrics.y_ppem * 6.4);
    return 0;
}

std::string font_open_fault(int freetype_error, const std::string& real_path)
{
    switch (freetype_error) {
    case FT_Err_Cannot_Open_Resource:
        return win_path_exists(real_path.c_str()) ? "cannot be read" : "missing";
    case FT_Err_Unknown_File_Format:
        return "not a font file FreeType knows (damaged or cut short)";
    case FT_Err_Invalid_File_Format:
        return "a damaged font file";
    default:
        return "FreeType cannot open it as a font (error " + std::to_string(freetype_error) + ")";
    }
}
