#include "game/high_scores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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

std::vector<uint8_t> table_bytes(int table)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&g_high_scores[table * HIGH_SCORE_ROWS]);
    return std::vector<uint8_t>(first, first + sizeof(HighScoreEntry) * HIGH_SCORE_ROWS);
}

TEST_F(HighScores, InsertKeepsEarlierTiesAndOtherTables)
{
    std::vector<std::vector<uint8_t>> others;
    for (int t = 1; t < HIGH_SCORE_TABLES; t++) others.push_back(table_bytes(t));

    EXPECT_EQ(highscores_insert(0, 5000000, "A"), 1);
    highscores_reset();
    EXPECT_EQ(highscores_insert(0, 5000001, "B"), 0);
    EXPECT_EQ(g_high_scores[9].score, 1000000);  // 500,000 dropped out
    EXPECT_EQ(g_high_scores[1].score, 5000000);
    const std::vector<uint8_t> before = table_bytes(0);
    EXPECT_EQ(highscores_insert(0, 500000, "C"), -1);
    EXPECT_EQ(table_bytes(0), before);

    highscores_reset();
    EXPECT_EQ(highscores_insert(0, 3000000, "TIE"), 5);
    EXPECT_EQ(g_high_scores[4].score, 3000000);
    EXPECT_STREQ(g_high_scores[4].name, "Q.E.V.");

    const std::string name127(127, 'n'), name200(200, 'm');
    highscores_insert(0, 9000000, name127.c_str());
    EXPECT_EQ(std::string(g_high_scores[0].name), name127);
    highscores_insert(0, 9000001, name200.c_str());
    EXPECT_EQ(std::string(g_high_scores[0].name), std::string(127, 'm'));

    for (int t = 1; t < HIGH_SCORE_TABLES; t++) EXPECT_EQ(table_bytes(t), others[t - 1]) << t;
}

TEST_F(HighScores, FileLayoutRoundTrips)
{
    const size_t k = 2 * 10 + 9;
    g_high_scores[k].score = 7;
    std::memset(g_high_scores[k].name, 0, HIGH_SCORE_NAME_SIZE);
    std::strcpy(g_high_scores[k].name, "neg");
    ASSERT_EQ(highscores_save(), 0);
    const std::string bytes = file_bytes(g_highscores_path);
    ASSERT_EQ(bytes.size(), HIGH_SCORE_FILE_BYTES);
    int32_t score;
    std::memcpy(&score, bytes.data() + 132 * k, 4);
    EXPECT_EQ(score, 7);
    EXPECT_EQ(bytes.substr(132 * k + 4, 4), std::string("neg\0", 4));
    EXPECT_TRUE(bytes.substr(132 * k + 4 + 3, 125) == std::string(125, '\0'));
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16, 5000000);

    const std::vector<uint8_t> tables = table_bytes(2);
    highscores_reset();
    EXPECT_EQ(highscores_load(), 1);
    EXPECT_EQ(table_bytes(2), tables);
    ASSERT_EQ(highscores_save(), 0);
    EXPECT_EQ(file_bytes(g_highscores_path), bytes);
}

TEST_F(HighScores, DamagedFilesLoadAsResetTables)
{
    highscores_insert(0, 9999999, "X");
    std::vector<uint8_t> reset_bytes(HIGH_SCORE_FILE_BYTES);
    for (size_t size : {size_t(7919), size_t(8000), size_t(0)}) {
        std::string contents(size, '\x7f');
        scratch_.write("highscores.dat", contents);
        highscores_insert(0, 9999999, "X");
        testing::internal::CaptureStderr();
        EXPECT_EQ(highscores_load(), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("highscores.dat"), std::string::npos);
        EXPECT_EQ(g_high_scores[0].score, 5000000) << size;
        EXPECT_STREQ(g_high_scores[0].name, "Q.E.V.");
    }
    std::filesystem::remove(g_highscores_path);
    highscores_insert(0, 9999999, "X");
    EXPECT_EQ(highscores_load(), 0);
    EXPECT_EQ(g_high_scores[0].score, 5000000);

}

// Tables of the right size whose rows a player could not have made: each is
// moved aside whole and the reset tables take their place.
TEST_F(HighScores, FaultyTablesAreKeptAsideAndReset)
{
    highscores_reset();
    std::vector<uint8_t> good(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, good.data());
    struct Case {
        const char* name;
        size_t at;
        uint8_t byte;
        const char* why;
    };
    const size_t row_3_5 = size_t(2 * 10 + 4) * HIGH_SCORE_ENTRY_BYTES;
    const Case cases[] = {
        {"negative score", row_3_5 + 3, 0x80, "table 3 row 5: negative score"},
        {"rows out of order", row_3_5 + 2, 0x7f, "table 3 row 5: score above the row before"},
        {"control byte in a name", row_3_5 + 5, 0x07, "table 3 row 5: name with a character"},
        {"byte the fonts lack", row_3_5 + 4, '#', "table 3 row 5: name with a character"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.byte;
        EXPECT_NE(highscores_fault(bytes.data()).find(c.why), std::string::npos) << c.name;
    }
    std::vector<uint8_t> unended = good;
    std::fill(unended.begin() + 4, unended.begin() + HIGH_SCORE_ENTRY_BYTES, 'Z');
    EXPECT_EQ(highscores_fault(unended.data()), "table 1 row 1: name without an end");
    EXPECT_EQ(highscores_fault(good.data()), "");

    // Loading one: said on stderr, kept beside as ".damaged", reset tables.
    scratch_.write("highscores.dat", std::string(unended.begin(), unended.end()));
    highscores_insert(0, 9999999, "X");
    testing::internal::CaptureStderr();
    EXPECT_EQ(highscores_load(), 0);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(g_highscores_path + " is damaged (table 1 row 1: name without an end)"), std::string::npos)
        << message;
    EXPECT_EQ(g_high_scores[0].score, 5000000);
    EXPECT_EQ(file_bytes(g_highscores_path + ".damaged"), std::string(unended.begin(), unended.end()));
    EXPECT_FALSE(std::filesystem::exists(g_highscores_path));
}

TEST(TextToUpper, ChangesOnlyAsciiLetters)
{
    EXPECT_STREQ(text_to_upper("mode \xe9t\xe9 2-b"), "MODE \xe9T\xe9 2-B");
}

}  // namespace
