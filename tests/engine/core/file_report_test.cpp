#include "engine/core/file_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Paths are named from the root: an absolute one as it is, a relative one
// from the working folder.
TEST(FileReport, PathsAreNamedFromTheRoot)
{
    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(load_report_path("/no/such/file.txt"), "/no/such/file.txt");
    EXPECT_EQ(load_report_path("no_such_folder\\file.txt"), folder + "/no_such_folder/file.txt");
    EXPECT_EQ(load_report_path("."), folder);
}

// Each file is said once, all of its lines the first time.
TEST(FileReport, EachFileIsSaidOnce)
{
    testing::internal::CaptureStderr();
    load_report("/no/such/once.txt", "first");
    load_report("/no/such/once.txt", "second");
    load_report_lines("/no/such/lines.txt", {"one", "two"});
    load_report_lines("/no/such/lines.txt", {"three"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "/no/such/once.txt: first\n/no/such/lines.txt: one\n/no/such/lines.txt: two\n");
}

// A list in a line: no separator for one item, "and" before the last.
TEST(FileReport, ListsAreSaidWithCommasAndAnAnd)
{
    EXPECT_EQ(report_list_words({}), "");
    EXPECT_EQ(report_list_words({"a"}), "a");
    EXPECT_EQ(report_list_words({"a", "b"}), "a and b");
    EXPECT_EQ(report_list_words({"a", "b", "c", "d"}), "a, b, c and d");
}

}  // namespace
