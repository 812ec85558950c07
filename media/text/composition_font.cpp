#include "media/text/composition_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/file_report.h"
#include "media/text/font_face_file.h"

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
    std::string fault;
    FT_Face face = font_face_open(library, path.c_str(), 0, long(font.size * 64 * 0.99), font.face_bytes, &fault);
    if (!face) {
        load_report(path.c_str(), fault + ": the composition's texts in it are not drawn");
        return -1;
    }
    font.face = face;
    font.ascender = int(ceil_pixels(FT_MulFix(face->bbox.yMax, face->size->metrics.y_scale)));
    font.descender = int(ceil_pixels(FT_MulFix(face->bbox.yMin, face->size->metrics.y_scale)));
    font.bold_advance = int(face->size->metrics.y_ppem * 6.4);
    return 0;
}
