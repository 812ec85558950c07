// The tests' scratch folders lie under the temporary folder $TMPDIR names
// (scripts/run-tests.sh gives each build its own) and go with their contents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(ScratchFolder, LiesUnderTheTemporaryFolderAndGoesWithItsContents)
{
    const ScratchFolder temporary;
    const char* kept = std::getenv("TMPDIR");
    const std::string previous = kept ? kept : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    std::string made;
    {
        const ScratchFolder scratch;
        made = scratch.path();
        scratch.write("inner/file.txt", "contents");
    }
    if (kept)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(std::filesystem::path(made).parent_path(), temporary.path());
    EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
