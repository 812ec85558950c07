// Text helpers, scratch texts, reports and the read cursor.
#include "script/expr_node.h"
#include "script/script_errors.h"
#include "script/script_limits.h"
#include "script/script_text.h"
#include "script/text_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextHelpers, PositionsAndExtractions)
{
    EXPECT_STREQ(text_parenthesised("x(a(b)c)d"), "a(b)c");
    EXPECT_EQ(text_parenthesised("x(ab"), nullptr);
    EXPECT_STREQ(text_quoted("K=\"bc\"d\"e\""), "bc");
    EXPECT_STREQ(text_quoted("K=\"bc"), "");
    EXPECT_EQ(text_starts_with_compact("  TEX TURE2 = 1", "TEXTURE2"), 1);
    EXPECT_EQ(text_starts_with_compact("TEXTURE", "TEXTURE2"), 0);
    EXPECT_EQ(text_contains_unquoted("x = \"if\";", "if"), 0);
    EXPECT_EQ(text_contains_unquoted("if (\"a\")", "if"), 1);
    int bracket = 0;
    int dot = 0;
    text_index_and_member("vs[a.b].y", &bracket, &dot);
    EXPECT_EQ(bracket, 2);
    EXPECT_EQ(dot, 7);
}

TEST(TextHelpers, Classifiers)
{
    struct Row {
        const char* text;
        int assignment;
        int number;
        int header;
        int comparison;
    };
    const Row rows[] = {
        {"a+=1;", 8, 0, 0, 0},
        {"a=b++;", 6, 0, 0, 0},
        {"a=1", -1, 0, 0, 0},
        {"", -1, 1, 0, 0},
        {"1.5", -1, 1, 0, 0},
        {"1e5", -1, 0, 0, 0},
        {"int f()", -1, 0, 1, 0},
        {"   int n = COLLISION();", 10, 0, 1, 0},
        {"x = f();", 10, 0, 0, 0},
        {"int f(int a)", -1, 0, 0, 0},
        {"a<=b", -1, 0, 0, 2},
        {"a!=b", -1, 0, 0, 0},
        {"a>b", -1, 0, 0, 5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text_assignment_operator(row.text), row.assignment) << row.text;
        EXPECT_EQ(text_is_number(row.text), row.number) << row.text;
        EXPECT_EQ(text_is_function_header(row.text), row.header) << row.text;
        EXPECT_EQ(text_comparison_kind(row.text), row.comparison) << row.text;
    }
    EXPECT_EQ(text_assignment_target("x+=1;"), "x");
    EXPECT_EQ(text_assignment_value("x==2;"), "2");
}

// One group from the range's first character to its last, whatever stands
// around the range. Each text is given without its terminating zero, so that
// a read past a range at its end is an overrun that the sanitizer reports.
TEST(TextHelpers, WhollyParenthesisedRanges)
{
    struct Row {
        const char* text;
        int start, length;  // length -1: to the end of the text
        bool wholly;
    };
    const Row rows[] = {
        {"(a)", 0, -1, true},
        {"()", 0, -1, true},
        {"((a))", 0, -1, true},
        {"( a + b )", 0, -1, true},
        {"(f(x)+g(y))", 0, -1, true},
        {"(a)(b)", 0, -1, false},
        {"(a)+(b)", 0, -1, false},
        {"a(b)", 0, -1, false},
        {"(a", 0, -1, false},
        {"((a)", 0, -1, false},
        {"(a))", 0, -1, false},
        {")(", 0, -1, false},
        {"a)", 0, -1, false},
        {"(", 0, -1, false},
        {"", 0, -1, false},
        {" (a)", 0, -1, false},
        {"(a) ", 0, -1, false},
        {"x(a)y", 1, 3, true},
        {"x(a)y", 1, 4, false},
        {"x(a)y", 0, 4, false},
        {"(a)", 0, 2, false},
        {"(a)", 0, 0, false},
    };
    for (const Row& row : rows) {
        const std::vector<char> text(row.text, row.text + std::strlen(row.text));
        const int length = row.length < 0 ? static_cast<int>(text.size()) - row.start : row.length;
        EXPECT_EQ(text_wholly_parenthesised(text.data(), row.start, length), row.wholly)
            << '"' << row.text << "\" from " << row.start << ", " << length << " characters";
    }
}

TEST(TextHelpers, CharacterLiterals)
{
    const char* const rows[][2] = {
        {"'\\0'", "0"}, {"'\\\\'", "92"}, {"'\"'", "34"}, {"'A'+'B'", "65+66"}, {"''", "0"}, {"'x", "'x"},
    };
    for (const auto& row : rows) {
        char text[SCRIPT_STATEMENT_TEXT];
        std::snprintf(text, sizeof(text), "%s", row[0]);
        text_replace_char_literals(text, sizeof(text));
        EXPECT_STREQ(text, row[1]) << row[0];
    }
}

TEST(TextHelpers, DigitReadersWrapInsteadOfOverflowing)
{
    EXPECT_EQ(parse_int_digits("4294967297", 0, 10), 1);
    EXPECT_FLOAT_EQ(parse_decimal("2.50", 0, 4), 2.5f);
    EXPECT_FLOAT_EQ(parse_decimal("12", 0, 2), 12.0f);
}

TEST(Reports, MessageModeWritesLineTextAndMessage)
{
    script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
    script_messages_init();
    script_report_error("syntax error...", "x");
    EXPECT_TRUE(script_messages().empty());
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    script_set_line(12);
    script_report_error("syntax error...", "x\t= 1\r\n");
    script_set_report_mode(SCRIPT_REPORT_OFF, nullptr);
    ASSERT_EQ(script_messages().size(), 1u);
    EXPECT_EQ(script_messages()[0], "In line 12, \"x = 1\" -> syntax error...");
    script_messages_init();
}

TEST(TextStreams, LinesEndAtCarriageReturns)
{
    const char text[] = "first\r\n\nsecond line\rthird";
    TextStream stream;
    stream.data = text;
    stream.end = sizeof(text) - 1;
    char line[8];
    text_stream_read_line(&stream, line, sizeof(line));
    EXPECT_STREQ(line, "first");
    text_stream_read_line(&stream, line, sizeof(line));
    EXPECT_STREQ(line, "second ");   // cut to size - 1
    text_stream_read_line(&stream, line, sizeof(line));
    EXPECT_STREQ(line, "third");
    EXPECT_TRUE(text_stream_at_end(&stream));
    text_stream_read_line(&stream, line, sizeof(line));
    EXPECT_STREQ(line, "third");
    EXPECT_EQ(stream.line, 4);
}

TEST(TextStreams, StatementsSpanLinesOnlyInsideParentheses)
{
    const char text[] = "f(a,\r\nb); x = 1;\r\ny";
    TextStream stream;
    stream.data = text;
    stream.end = sizeof(text) - 1;
    char statement[SCRIPT_STATEMENT_TEXT];
    stream.read_statement(';', statement, sizeof(statement));
    EXPECT_STREQ(statement, "f(a,\r\nb);");
    EXPECT_EQ(stream.line, 1);
    stream.read_statement(';', statement, sizeof(statement));
    EXPECT_STREQ(statement, " x = 1;");
    EXPECT_EQ(stream.statement_is_simple(), 1);
    stream.read_statement(';', statement, sizeof(statement));
    EXPECT_STREQ(statement, "");
}

} // namespace
