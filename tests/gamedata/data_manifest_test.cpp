// The build's data set is the one tools/make_data/expected_tree.txt records,
// wherever this machine's FreeType, libvorbis, OpenJPEG and DejaVu fonts are
// those it was made with.
#include "tests/gamedata/generated_set.h"
#include "tools/make_data/data_manifest.h"
#include "tools/make_data/make_data.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Compares a fresh manifest of the generated data set with the recorded one, byte for byte, and
// checks the manifest writer on a small scratch set. The comparison runs only when the input lines
// written for this machine appear in the record as one unbroken block; otherwise the test skips
// and prints both sets of inputs. The helpers cut texts into lines only to make those messages
// readable, so they have no part in the verdict.
const fs::path EXPECTED = fs::path(GAME_SOURCE_DIR) / "tools/make_data/expected_tree.txt";

std::vector<std::string> lines_of(const std::string& text)
{
    // A final newline adds no empty last line, and an empty text gives no lines at all.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of `from` that `other` lacks, at most 20 of them, one a line.
std::string lines_missing(const std::string& from, const std::string& other)
{
    const std::vector<std::string> others = lines_of(other);
    const std::set<std::string> known(others.begin(), others.end());
    std::string missing;
    int count = 0;
    // The count rises only for lines that are missing, because known lines stop the test before
    // it. Order and repeats are not reported: two texts with the same lines in another order give
    // an empty list both ways.
    for (const std::string& line : lines_of(from))
        if (!known.count(line) && count++ < 20) missing += "  " + line + "\n";
    return missing;
}

// The recorded input lines: as many lines after the comments as there are inputs.
std::string recorded_inputs(const std::string& manifest, size_t input_count)
{
    // Taking as many lines as this machine has inputs lets the skip message show both lists side
    // by side, whatever the recorded values are.
    std::string inputs;
    for (const std::string& line : lines_of(manifest))
        if (line.rfind("#", 0) != 0 && input_count > 0) {
            inputs += "  " + line + "\n";
            --input_count;
        }
    return inputs;
}

TEST(DataManifest, BuildSetIsTheExpectedTree)
{
    ASSERT_TRUE(fs::is_regular_file(EXPECTED)) << EXPECTED;
    const std::vector<uint8_t> bytes = read_source(EXPECTED);
    const std::string expected(bytes.begin(), bytes.end());
    const std::string inputs = data_manifest_inputs();
    // The skip leaves the test here, so the full comparison below is reached only with matching
    // inputs.
    if (expected.find(inputs) == std::string::npos)
        GTEST_SKIP() << "Skipped: the manifest comparison holds only for the inputs " << EXPECTED.string()
                     << " was made with, and this machine's differ (the twice-run check still runs).\nHere:\n"
                     << lines_missing(inputs, "") << "Recorded:\n"
                     << recorded_inputs(expected, lines_of(inputs).size())
                     << "CI's machine (Debian 12 with the README's packages) is the reference: when one of these "
                        "changes there, refresh the manifest on it, check that only files made through the changed "
                        "library or font moved, and commit it:\n  "
                     << GAME_MAKE_DATA_TOOL << " --source " << GAME_SOURCE_DIR << "/gamedata --out "
                     << generated_set().string() << " --manifest " << EXPECTED.string();

    const std::string actual = data_manifest(generated_set());
    if (actual != expected)
        ADD_FAILURE() << "The generated data set differs from " << EXPECTED.string() << ".\nOnly in expected_tree.txt:\n"
        << lines_missing(expected, actual) << "Only in the build's set (" << generated_set().string() << "):\n"
        << lines_missing(actual, expected)
        << "If the change to gamedata/ or to make_data is intended, refresh the manifest and commit it with the "
           "change:\n  "
        << GAME_MAKE_DATA_TOOL << " --source " << GAME_SOURCE_DIR << "/gamedata --out " << generated_set().string()
        << " --manifest " << EXPECTED.string()
        << "\nIf it is not, a writer's output changed by accident: find which file above moved, and why.";
}

TEST(DataManifest, ListsEveryFileOfTheSetOnceWithItsSizeAndHash)
{
    ScratchFolder scratch;
    scratch.write("data/a.txt", "a");
    scratch.write("data/sub/b.bin", "");
    scratch.write("repertoire.ini", "x\r\n");
    scratch.write("game_d3d9", "program");  // beside the set, not part of it
    const std::vector<std::string> lines = lines_of(data_manifest(scratch.path()));
    // The last line sums up the list and the three before it are the files, in path order. The
    // size counts bytes as stored: "x\r\n" gives 3, and an empty file is still listed, with size
    // 0.
    const std::vector<std::string> files(lines.end() - 4, lines.end() - 1);
    EXPECT_EQ(files, (std::vector<std::string>{"data/a.txt 1 af63dc4c8601ec8c", "data/sub/b.bin 0 cbf29ce484222325",
                                               "repertoire.ini 3 be6a22197ed77d9c"}));
    EXPECT_EQ(lines.back().rfind("list ", 0), 0u);
    scratch.write("data/sub/b.bin", "b");
    // Changing one file from empty to one byte must change the closing line too.
    EXPECT_NE(lines_of(data_manifest(scratch.path())).back(), lines.back());
}

} // namespace
