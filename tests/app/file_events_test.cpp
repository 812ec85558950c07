// The watch through which a test sees what a program does with its files:
// one that cannot be set fails the test that set it, naming the path and why.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/app/file_events.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(FileEvents, AWatchThatCannotBeSetFailsTheTest)
{
    const ScratchFolder scratch;
    const std::string missing = scratch.path() + "/missing";
    EXPECT_NONFATAL_FAILURE({ const FileEvents watch(missing, IN_CREATE); },
                            "cannot watch " + missing + " (" + std::strerror(ENOENT) + ")");
}

}  // namespace
