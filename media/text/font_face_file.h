// FreeType faces over font files read through the path layer, so that a
// folder, a FIFO or a file too large in a font's place is a font that cannot
// be opened, like a missing one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

// Opens face 0 of the font file at the character size given (FT_Set_Char_Size's
// width and height in 1/64 points, 0 for the same as the other). The face
// reads from `bytes`, which receive the file's contents and must stay as they
// are until FT_Done_Face. Null, with `bytes` empty and what is wrong in
// `fault` (when given), when the file cannot be read, FreeType refuses it or
// its glyphs cannot take that size (a font of fixed sizes only).
FT_FaceRec_* font_face_open(FT_LibraryRec_* library, const char* path, long char_width, long char_height,
                            std::vector<uint8_t>& bytes, std::string* fault = nullptr);
