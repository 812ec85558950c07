/*
 * Checks the six-character level codes by making them from a level, a number of lives and a mode,
 * then reading them back. The symbols come from two alphabets that alternate by position, the
 * first at even positions and the second at odd ones. Reading a code first tests its symbols and
 * its check symbol, then hands out the three values, and only then judges whether the level is
 * allowed in that mode. A refused code can therefore still have filled the outputs, which several
 * tests rely on.
 */
#include "game/level_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The expected verdict, kept apart from the code under test. Level 104 is the last for mode 0 and
// 154 the last for mode 1, while modes 2, 3 and 5 go up to 204; mode 4 is refused at any level.
bool mode_rule(int level, int mode)
{
    if (level >= 205) return false;
    if (mode == 0) return level <= 104;
    if (mode == 1) return level <= 154;
    return mode == 2 || mode == 3 || mode == 5;
}

TEST(LevelCode, AlphabetsArePermutationsOfLettersAndDigits)
{
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int alphabet = 0; alphabet < 2; ++alphabet)
        for (char c : symbols) {
            // Reading the symbol back from the index found rules out two characters sharing one
            // place.
            const int i = level_code_symbol_index(alphabet, c);
            ASSERT_GE(i, 0) << c;
            EXPECT_EQ(g_level_code_alphabets[alphabet * LEVEL_CODE_ALPHABET_SIZE + i], c);
        }
    EXPECT_EQ(level_code_symbol_index(0, 'a'), -1);
    EXPECT_EQ(level_code_symbol_index(1, '-'), -1);
    EXPECT_EQ(level_code_symbol_index(2, 'A'), -1);
}

TEST(LevelCode, EveryLevelLivesAndModeRoundTrips)
{
    for (int level = 0; level < 400; ++level)
        for (int lives = 0; lives < 100; ++lives)
            for (int mode = 0; mode < 6; ++mode) {
                const char* code = level_code_make(level, lives, mode);
                ASSERT_EQ(std::strlen(code), 6u);
                int l = -1, v = -1, m = -1;
                const bool valid = level_code_check(code, &l, &v, &m);
                ASSERT_EQ(valid, mode_rule(level, mode)) << level << ' ' << lives << ' ' << mode;
                // The values are compared even when the code was refused, as for level 300,
                // because a refusal by the mode rule comes after decoding.
                ASSERT_EQ(l, level);
                ASSERT_EQ(v, lives);
                ASSERT_EQ(m, mode);
            }
}

TEST(LevelCode, EverySingleSubstitutionIsRejected)
{
    const std::string code = level_code_make(37, 23, 2);
    int l = 0, v = 0, m = 0;
    ASSERT_TRUE(level_code_check(code.c_str(), &l, &v, &m));
    for (int pos = 0; pos < 6; ++pos)
        for (int i = 0; i < LEVEL_CODE_ALPHABET_SIZE; ++i) {
            std::string changed = code;
            changed[pos] = g_level_code_alphabets[(pos % 2) * LEVEL_CODE_ALPHABET_SIZE + i];
            // One of the symbols tried is the one already there, which leaves the code unchanged
            // and valid.
            if (changed == code) continue;
            EXPECT_FALSE(level_code_check(changed.c_str(), &l, &v, &m)) << changed;
        }
}

TEST(LevelCode, MalformedTextsAreRejected)
{
    const std::string code = level_code_make(12, 3, 0);
    int l = 0, v = 0, m = 0;
    for (const std::string& text : {code.substr(0, 5), code + "A", std::string("a") + code.substr(1),
                                    code.substr(0, 2) + "-" + code.substr(3), std::string()})
        EXPECT_FALSE(level_code_check(text.c_str(), &l, &v, &m)) << text;
    EXPECT_FALSE(level_code_check(nullptr, &l, &v, &m));
}

TEST(LevelCode, OutputsWrittenOnlyPastTheCheckSymbol)
{
    std::string code = level_code_make(105, 23, 0);
    int l = -7, v = -7, m = -7;
    EXPECT_FALSE(level_code_check(code.c_str(), &l, &v, &m));  // level 105 in mode 0
    EXPECT_EQ(l, 105);
    EXPECT_EQ(v, 23);
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(level_code_check(level_code_make(105, 23, 1), &l, &v, &m));

    // Swaps the last symbol, the check symbol, for one that is sure to differ from it.
    code[5] = code[5] == g_level_code_alphabets[36] ? g_level_code_alphabets[37] : g_level_code_alphabets[36];
    l = v = m = -7;
    EXPECT_FALSE(level_code_check(code.c_str(), &l, &v, &m));
    EXPECT_EQ(l, -7);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(m, -7);
}

TEST(LevelCode, LivesTwentyThreeUseUnitsAndTens)
{
    const char* code = level_code_make(0, 23, 0);
    // 23 lives split into u = 3 units and t = 2 tens: position 3 holds 3, and position 4 holds 2 +
    // 3 = 5.
    EXPECT_EQ(level_code_symbol_index(1, code[3]), 3);  // u
    EXPECT_EQ(level_code_symbol_index(0, code[4]), 5);  // t + u
}

TEST(LevelCode, NegativeInputsStayInsideTheAlphabets)
{
    // The lowest level is one above the smallest 32-bit int, so its sign can still be changed
    // without overflow.
    for (int level : {-1, -19, -20, -399, -2147483647})
        for (int lives : {-1, -23, -99})
            for (int mode : {-1, -6, 0}) {
                const char* code = level_code_make(level, lives, mode);
                ASSERT_EQ(std::strlen(code), 6u);
                for (int i = 0; i < 6; ++i) EXPECT_GE(level_code_symbol_index(i % 2, code[i]), 0);
            }
}

} // namespace
