#include "engine/core/helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

TEST(HelpersTest, AbsoluteValues)
{
    EXPECT_EQ(math_abs_int(-5), 5);
    EXPECT_EQ(math_abs_int(7), 7);
    EXPECT_EQ(math_abs_int(INT32_MIN), INT32_MIN);
    EXPECT_EQ(math_abs_float(-2.5f), 2.5f);
    EXPECT_TRUE(std::signbit(math_abs_float(-0.0f)));  // -0.0 is not below 0
}

TEST(HelpersTest, TextPredicates)
{
    struct Case {
        int (*fn)(const char*, const char*);
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {text_starts_with, "WHILE(x)", "WHILE", 1}, {text_starts_with, "WH", "WHILE", 0},
        {text_starts_with, "abc", "", 1},           {text_starts_with, "", "", 1},
        {text_contains, "a=b+c", "+c", 1},          {text_contains, "abc", "", 1},
        {text_contains, "", "", 0},                 {text_contains, "abc", "abcd", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.a, c.b), c.expected) << c.a << " / " << c.b;

    EXPECT_EQ(text_find_char("a=b", '='), 1);
    EXPECT_EQ(text_find_char("", 'a'), -1);
    EXPECT_EQ(text_find_char("abc", 0), -1);
}

TEST(HelpersTest, Brackets)
{
    struct Case {
        const char* text;
        int balanced;
        int parenthesised;
    } cases[] = {
        {"(a)", 1, 1},    {"(a)(b)", 1, 0}, {"(a", 0, 1},   {"a(b)", 1, 0},
        {"((a)", 0, 1},   {"([)]", 1, 0},   {"", 1, 0},     {"(", 0, 1},
        {")(", 1, 0},     {"[a", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_brackets_balanced(c.text), c.balanced) << c.text;
        EXPECT_EQ(text_is_parenthesised(c.text), c.parenthesised) << c.text;
    }
}

TEST(HelpersTest, CopyRange)
{
    char out[8];
    std::memset(out, 'x', sizeof out);
    text_copy_range("hello world", 6, 5, out);
    EXPECT_STREQ(out, "world");
    text_copy_range("abc", 1, 0, out);
    EXPECT_STREQ(out, "");
}

TEST(HelpersTest, FileExists)
{
    EXPECT_EQ(file_exists("/proc/self/status"), 1);
    EXPECT_EQ(file_exists("/no/such/file"), 0);
}

}  // namespace
