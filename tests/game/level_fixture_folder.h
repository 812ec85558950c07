// A scratch folder entered for the test (the loader reads "data/..." paths
// from the working directory), with description files written CR LF.
#pragma once

#include "tests/platform/win32/scratch_folder.h"

#include <string>
#include <vector>

class LevelFixtureFolder : public ScratchFolder {
public:
    LevelFixtureFolder() { enter(); }

    // Writes the lines with CR LF after each.
    void write_description(const std::string& relative, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        write(relative, text);
    }
};
