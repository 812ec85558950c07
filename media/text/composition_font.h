// FreeType side of the composer: the library shared by every composition and
// the opening of a font's face at its size.
#pragma once

#include <string>

#include "media/text/composition.h"

struct FT_LibraryRec_;

// The composer's FreeType library, created on first use; null when FreeType
// cannot start.
FT_LibraryRec_* composition_freetype();
// Opens base folder/file name at 0.99 x size pixels and fills the ascender,
// descender and bold advance. 0, or -1 (no face kept) when FreeType refuses
// the file or the size; a font file FreeType refuses is said on stderr.
int composition_open_font(CompositionFont& font);
