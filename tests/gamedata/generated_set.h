// The data set the build wrote, and a scratch folder linked to it so that the
// game's "data/..." paths read it while nothing is written beside it.
#pragma once

#include "tests/platform/win32/scratch_folder.h"

#include <filesystem>
#include <string>

inline std::filesystem::path generated_set() { return GAME_DATA_SET_DIR; }

class GeneratedSetFolder : public ScratchFolder {
public:
    GeneratedSetFolder()
    {
        std::filesystem::create_directory_symlink(generated_set() / "data", std::filesystem::path(path()) / "data");
        enter();
    }
};
