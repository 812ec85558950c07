// The size of file the media readers take whole: pictures, models, meshes
// and packed texts. A larger file is read as a missing one, before anything
// is allocated for it.
#pragma once

#include <cstddef>

constexpr size_t MEDIA_FILE_MAX_BYTES = size_t(64) << 20;
