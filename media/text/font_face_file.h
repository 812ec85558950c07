// FreeType faces over font files read through the path layer, so that a
// folder, a FIFO or a file too large in a font's place is a font that cannot
// be opened, like a missing one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

// Opens face 0 of the font file. The face reads from `bytes`, which receive
// the file's contents and must stay as they are until FT_Done_Face. Null,
// with `bytes` empty and what is wrong in `fault` (when given), when the
// file cannot be read or FreeType refuses it.
FT_FaceRec_* font_face_open(FT_LibraryRec_* library, const char* path, std::vector<uint8_t>& bytes,
                            std::string* fault = nullptr);
