/*
 * Checks the high-score tables in memory and in their file: where a new score goes, the byte
 * layout, the sorting of rows on load, and what happens to files that cannot be read or replaced.
 * The tests share the global tables and the global file path, which the fixture points into a
 * scratch folder and resets before each test. Most follow one path: change the tables or the file,
 * reset or spoil the memory, load, then compare. That middle step matters, because without it a
 * load that did nothing could pass.
 */
#include "game/high_scores.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/game_paths.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

class HighScores : public PlayerFilesFixture {
protected:
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        g_highscores_path = scratch_.path() + "/highscores.dat";
        highscores_reset();
    }
};

// Copies one table as raw memory from the flat array, ten rows to a table. The bytes after a
// name's end are included, so a comparison is stricter than one of scores and strings.
std::vector<uint8_t> table_bytes(int table)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&g_high_scores[table * HIGH_SCORE_ROWS]);
    return std::vector<uint8_t>(first, first + sizeof(HighScoreEntry) * HIGH_SCORE_ROWS);
}

TEST_F(HighScores, InsertKeepsEarlierTiesAndOtherTables)
{
    std::vector<std::vector<uint8_t>> others;
    // Table t is kept at index t - 1, since table 0 is the one the insertions change.
    for (int t = 1; t < HIGH_SCORE_TABLES; t++) others.push_back(table_bytes(t));

    // 250,000 equals the top score, so it goes behind it at row 1; one point more takes row 0. An
    // equal score never pushes an earlier one down.
    EXPECT_EQ(highscores_insert(0, 250000, "A"), 1);
    highscores_reset();
    EXPECT_EQ(highscores_insert(0, 250001, "B"), 0);
    EXPECT_EQ(g_high_scores[9].score, 50000);  // 25,000 dropped out
    EXPECT_EQ(g_high_scores[1].score, 250000);
    const std::vector<uint8_t> before = table_bytes(0);
    // The last row now holds 50,000, so 25,000 finds no place and the table stays as it was, byte
    // for byte.
    EXPECT_EQ(highscores_insert(0, 25000, "C"), -1);
    EXPECT_EQ(table_bytes(0), before);

    highscores_reset();
    EXPECT_EQ(highscores_insert(0, 150000, "TIE"), 5);
    EXPECT_EQ(g_high_scores[4].score, 150000);
    EXPECT_STREQ(g_high_scores[4].name, "Q.E.V.");

    // A name field has 128 bytes including the end mark: 127 letters fit whole, and 200 are cut to
    // 127.
    const std::string name127(127, 'n'), name200(200, 'm');
    highscores_insert(0, 9000000, name127.c_str());
    EXPECT_EQ(std::string(g_high_scores[0].name), name127);
    highscores_insert(0, 9000001, name200.c_str());
    EXPECT_EQ(std::string(g_high_scores[0].name), std::string(127, 'm'));

    for (int t = 1; t < HIGH_SCORE_TABLES; t++) EXPECT_EQ(table_bytes(t), others[t - 1]) << t;
}

TEST_F(HighScores, FileLayoutRoundTrips)
{
    // The last row of the third table, at byte 132 x 29 = 3828 of the file.
    const size_t k = 2 * 10 + 9;
    g_high_scores[k].score = 7;
    // strcpy writes just four bytes, so the rest of the field is cleared first for the check of
    // its padding.
    std::memset(g_high_scores[k].name, 0, HIGH_SCORE_NAME_SIZE);
    std::strcpy(g_high_scores[k].name, "neg");
    ASSERT_EQ(highscores_save(), 0);
    const std::string bytes = file_bytes(g_highscores_path);
    ASSERT_EQ(bytes.size(), HIGH_SCORE_FILE_BYTES);
    int32_t score;
    std::memcpy(&score, bytes.data() + 132 * k, 4);
    EXPECT_EQ(score, 7);
    EXPECT_EQ(bytes.substr(132 * k + 4, 4), std::string("neg\0", 4));
    // The three letters are followed by 125 zero bytes, which fills the field of 128.
    EXPECT_TRUE(bytes.substr(132 * k + 4 + 3, 125) == std::string(125, '\0'));
    // Scores are stored low byte first: 250,000 is 0x03D090, so the file begins 90 D0 03.
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16, 250000);

    const std::vector<uint8_t> tables = table_bytes(2);
    highscores_reset();
    EXPECT_EQ(highscores_load(), 1);
    EXPECT_EQ(table_bytes(2), tables);
    ASSERT_EQ(highscores_save(), 0);
    EXPECT_EQ(file_bytes(g_highscores_path), bytes);
}

// Names a player or a language file may give, rows in any order: the table
// is kept whole, sorted, and saved back as it was read.
TEST_F(HighScores, AnyNameAndAnyRowOrderKeepTheTable)
{
    const std::string long_name(127, 'L');
    const char* const names[HIGH_SCORE_ROWS] = {
        "H\xe9l\xe8ne", "Fran\xe7ois", "J\xfcrgen", "\xc9lo\xefse C\xf4t\xe9", "#1 @home!", "tab\there",
        "100% <ok>? ~[]{}", long_name.c_str(), "", "\x7f\x01 bytes"};
    const int scores[HIGH_SCORE_ROWS] = {5, 900, 40, 900, 7000, 0, 12, 300, 300, 1};
    for (int r = 0; r < HIGH_SCORE_ROWS; r++) {
        HighScoreEntry& row = g_high_scores[2 * HIGH_SCORE_ROWS + r];
        std::memset(&row, 0, sizeof row);
        row.score = scores[r];
        std::strcpy(row.name, names[r]);
    }
    // The bytes are built directly from the rows, since inserting the scores one by one would
    // already put them in order.
    std::vector<uint8_t> bytes(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, bytes.data());
    scratch_.write("highscores.dat", std::string(bytes.begin(), bytes.end()));

    highscores_reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(highscores_load(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              g_highscores_path + ": the rows of table 3 were out of order and are put in order\n");
    // Rows out of order are repaired, not treated as damage, so no copy is set aside.
    EXPECT_FALSE(std::filesystem::exists(g_highscores_path + ".damaged"));
    // Best first; rows of equal score in the order the file had them.
    const int order[HIGH_SCORE_ROWS] = {4, 1, 3, 7, 8, 2, 6, 0, 9, 5};
    // order[r] is the file row expected at place r. The two scores of 900 come from rows 1 and 3
    // and the two of 300 from rows 7 and 8, each pair in its old order.
    for (int r = 0; r < HIGH_SCORE_ROWS; r++) {
        const HighScoreEntry& row = g_high_scores[2 * HIGH_SCORE_ROWS + r];
        EXPECT_EQ(row.score, scores[order[r]]) << r;
        EXPECT_STREQ(row.name, names[order[r]]) << r;
    }
    EXPECT_EQ(g_high_scores[0].score, 250000);  // the other tables as they were
    ASSERT_EQ(highscores_save(), 0);
    const std::vector<uint8_t> sorted = table_bytes(2);
    highscores_reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(highscores_load(), 1);
    // The saved file is now sorted, so a second load has nothing to report.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(table_bytes(2), sorted);
}

// Files the tables cannot be read from: each loads as the reset tables and
// is kept beside under a name of its own, the earlier copies untouched.
TEST_F(HighScores, UnreadableFilesAreEachKeptAsideAndReset)
{
    std::vector<uint8_t> good(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, good.data());
    // Messages count tables and rows from 1: table 3 row 5 is index 2 x 10 + 4 = 24, at byte 24 x
    // 132 = 3168.
    const size_t row_3_5 = size_t(2 * 10 + 4) * HIGH_SCORE_ENTRY_BYTES;
    std::string negative(good.begin(), good.end()), unended = negative;
    // The fourth byte is the highest of the score, and 0x80 there sets the sign bit.
    negative[row_3_5 + 3] = char(0x80);
    // Covers all 128 bytes of the first name, leaving no end mark in its field.
    std::fill(unended.begin() + 4, unended.begin() + HIGH_SCORE_ENTRY_BYTES, 'Z');
    struct Case {
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {negative, "table 3 row 5: negative score"},
        {unended, "table 1 row 1: name without an end"},
        {std::string(7919, '\x7f'), "under 7920 bytes"},
        {std::string(7921, '\x7f'), "larger than 7920 bytes"},
        {std::string(), "under 7920 bytes"},
    };
    const char* const kept[] = {".damaged", ".damaged2", ".damaged3", ".damaged4", ".damaged5"};
    for (size_t i = 0; i < std::size(cases); i++) {
        scratch_.write("highscores.dat", cases[i].bytes);
        // A top score that is not in the reset tables shows that the failed load really resets
        // them.
        highscores_insert(0, 9999999, "X");
        testing::internal::CaptureStderr();
        EXPECT_EQ(highscores_load(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  g_highscores_path + " is damaged (" + cases[i].why + "): kept as " + g_highscores_path + kept[i] +
                      "; the high scores start afresh\n");
        EXPECT_EQ(g_high_scores[0].score, 250000) << cases[i].why;
        EXPECT_STREQ(g_high_scores[0].name, "Q.E.V.");
        EXPECT_FALSE(std::filesystem::exists(g_highscores_path));
    }
    // Compared after all the loads, so a later copy written over an earlier one would show.
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(file_bytes(g_highscores_path + kept[i]), cases[i].bytes) << kept[i];
    EXPECT_EQ(highscores_fault(good.data()), "");
    EXPECT_EQ(highscores_save(), 0);
}

// What stands in the file's place and cannot be replaced or moved: said
// once, truthfully, and left as it is (this run saves no scores over it).
TEST_F(HighScores, WhatCannotBeReplacedIsSaidOnceAndLeftAlone)
{
    std::filesystem::create_directories(g_highscores_path + "/inside");
    const std::string pipe = scratch_.path() + "/pipe.dat";
    // Opening a FIFO to read normally waits for a writer, and none comes here, so a load that
    // opened it that way would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string said;
    };
    const Case cases[] = {
        {g_highscores_path, g_highscores_path + ": a folder, not a file: the high scores start afresh; nothing is "
                                                "saved over it this run\n"},
        {pipe, pipe + ": not a regular file (a FIFO or a device): the high scores start afresh; nothing is saved over "
                      "it this run\n"},
        // Damaged, in a place where nothing can be renamed.
        {"/proc/version", "/proc/version is damaged (under 7920 bytes) and cannot be moved aside ("},
    };
    for (const Case& c : cases) {
        g_highscores_path = c.path;
        highscores_insert(0, 9999999, "X");
        testing::internal::CaptureStderr();
        EXPECT_EQ(highscores_load(), 0);
        EXPECT_EQ(highscores_save(), -1);
        // Taken after both the load and the save, so the single line counted below also shows that
        // the refused save adds no message.
        const std::string said = testing::internal::GetCapturedStderr();
        // A prefix test, because the last case ends with a reason that is not spelled out here.
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(g_high_scores[0].score, 250000);
    }
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() + "/highscores.dat/inside"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(TextToUpper, ChangesOnlyAsciiLetters)
{
    // The bytes 0xE9 are above ASCII and stay, as do the digit, the spaces and the hyphen.
    EXPECT_STREQ(text_to_upper("mode \xe9t\xe9 2-b"), "MODE \xe9T\xe9 2-B");
}

}  // namespace
