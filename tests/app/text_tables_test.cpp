#include "game/text_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/scratch_folder.h"
#include "tools/writers/packed_text_writer.h"

namespace {

class TextTables : public ::testing::Test {
protected:
    void TearDown() override
    {
        texts_free();
        help_texts_free();
    }
    std::string write(const std::string& name, const std::string& contents)
    {
        scratch_.write(name, contents);
        return scratch_.path() + "/" + name;
    }
    ScratchFolder scratch_;
};

std::vector<std::string> texts()
{
    std::vector<std::string> table;
    for (int i = 0; i < g_text_count; i++) table.push_back(ui_text(i));
    return table;
}

std::vector<std::string> help_lines()
{
    std::vector<std::string> table;
    for (int i = 0; i < g_help_text_count; i++) table.push_back(g_help_texts[i]);
    return table;
}

TEST_F(TextTables, EntriesFoldBlanksAndEndAtEND)
{
    texts_load(write("t.txt", "\"\"  \"a   b\n\t c\"\r\n\"one\" \"THE END\" \"END\" \"after\"").c_str());
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "a b c", "one", "THE END", "END"}));
    EXPECT_STREQ(ui_text(5), "");
    EXPECT_STREQ(ui_text(-1), "");
}

TEST_F(TextTables, PlainLfAndPackedFormsGiveOneTable)
{
    const std::string lf = "\"Nouvelle partie\"\n\"Caf\xe9  cr\xe8me\"\n\"x\"\n\"END\"\n";
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<uint8_t> zzz = packed_text_file(lf, false);
    const std::vector<uint8_t> zzw = packed_text_file(crlf, true);
    const std::vector<std::string> expected = {"Nouvelle partie", "Caf\xe9 cr\xe8me", "x", "END"};
    for (const std::string& contents :
         {lf, crlf, std::string(zzz.begin(), zzz.end()), std::string(zzw.begin(), zzw.end())}) {
        texts_load(write("t.txt", contents).c_str());
        EXPECT_EQ(texts(), expected);
    }
}

TEST_F(TextTables, TableStopsAtItsRoomAndAtAMissingFile)
{
    std::string many;
    for (int i = 0; i < 300; i++) many += "\"t" + std::to_string(i) + "\" ";
    texts_load(write("t.txt", many).c_str());
    EXPECT_EQ(g_text_count, 256);
    EXPECT_STREQ(ui_text(255), "t255");
    EXPECT_STREQ(ui_text(300), "");

    texts_load(write("long.txt", "\"" + std::string(600, 'x') + " y\" \"END\"").c_str());
    EXPECT_EQ(std::string(ui_text(0)).size(), 511u);
    EXPECT_STREQ(ui_text(1), "END");

    texts_load((scratch_.path() + "/missing.txt").c_str());
    EXPECT_EQ(g_text_count, 0);
    EXPECT_STREQ(ui_text(0), "");
}

TEST_F(TextTables, HelpLinesSplitAtAnyLineEnd)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string e = end;
        help_texts_load(write("a.txt", "L1" + e + e + "L3" + e + "END" + e + "after" + e).c_str());
        EXPECT_EQ(help_lines(), (std::vector<std::string>{"L1", "", "L3"})) << int(e.back());
    }
    help_texts_load(write("a.txt", "\xb2\xb2Titre\n\xe9t\xe9").c_str());
    EXPECT_EQ(help_lines(), (std::vector<std::string>{"\xb2\xb2Titre", "\xe9t\xe9"}));

    std::string many;
    for (int i = 0; i < 1100; i++) many += "l\n";
    help_texts_load(write("a.txt", many).c_str());
    EXPECT_EQ(g_help_text_count, 1024);

    help_texts_load(write("a.txt", std::string(600, 'y') + "\nEND\n").c_str());
    ASSERT_EQ(g_help_text_count, 1);
    EXPECT_EQ(std::string(g_help_texts[0]), std::string(511, 'y'));

    help_texts_load((scratch_.path() + "/missing.txt").c_str());
    EXPECT_EQ(g_help_text_count, 0);
}

std::string utf16(const std::string& latin1)
{
    std::string out;
    for (char c : latin1) out += std::string(1, c) + '\0';
    return out;
}

// The fault as long as the expected one, or whole when none is expected.
std::string fault_start(const std::string& fault, const std::string& expected)
{
    return expected.empty() ? fault : fault.substr(0, expected.size());
}

// What the table holds and what is said of a damaged file: the real fault,
// never a missing "END" that the file has.
TEST_F(TextTables, DamagedTablesSayWhatIsWrong)
{
    const std::string good = "\"New game\" \"Scores\" \"END\"\r\n";
    std::string extra;
    for (int i = 0; i < 5000; i++) extra += "\"t" + std::to_string(i) + "\" ";
    struct Case {
        const char* name;
        std::string contents;
        int count;  // entries stored
        std::string fault;
    };
    const Case cases[] = {
        {"one entry of 100,000 characters", "\"a\" \"" + std::string(100000, 'x') + "\" \"b\" \"END\"", 4,
         "entry 1 holds 100000 characters: shown cut to 511"},
        {"5,000 extra entries", "\"a\" " + extra + "\"END\"", 256,
         "more than 256 entries before \"END\" (the table holds 256)"},
        {"UTF-16 with its byte order mark", "\xff\xfe" + utf16(good), 0, "UTF-16 text"},
        {"UTF-16 without it", utf16(good), 0, "a zero byte at byte 1"},
        {"an entry of 511 characters, the most there is room for", "\"" + std::string(511, 'x') + "\" \"END\"", 2, ""},
        {"an entry of 512 characters", "\"" + std::string(512, 'x') + "\" \"END\"", 2,
         "entry 0 holds 512 characters: shown cut to 511"},
        {"cut before END", "\"a\" \"b\"", 2, "no \"END\" entry: the file ends after 2 entries"},
        {"no entry", " \r\n", 0, "no \"END\" entry: the file holds no entry"},
        {"whole", good, 3, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fault_start(texts_load(write("t.txt", c.contents).c_str()), c.fault), c.fault) << c.name;
        EXPECT_EQ(g_text_count, c.count) << c.name;
    }
    EXPECT_EQ(texts(), (std::vector<std::string>{"New game", "Scores", "END"}));
    texts_load(write("t.txt", cases[0].contents).c_str());
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", std::string(511, 'x'), "b", "END"}));
    EXPECT_EQ(texts_load((scratch_.path() + "/missing.txt").c_str()), "missing");

    std::string many;
    for (int i = 0; i < 1024; i++) many += "l\n";
    const Case help_cases[] = {
        {"UTF-16 help", "\xff\xfe" + utf16("Line\r\nEND\r\n"), 0, "UTF-16 text"},
        {"1,025 lines", many + "l\nEND\n", 1024, "more than 1024 lines before \"END\": the rest is left out"},
        {"1,024 lines", many + "END\n", 1024, ""},
        {"a line of 600 characters", "a\n" + std::string(600, 'y') + "\nEND\n", 2, "line 2 holds 600 characters"},
        {"a line of 511 characters", "a\n" + std::string(511, 'y') + "\nEND\n", 2, ""},
        {"a line of 512 characters", "a\n" + std::string(512, 'y') + "\nEND\n", 2,
         "line 2 holds 512 characters: shown cut to 511"},
        {"no END", "a\nb\n", 2, "no \"END\" line: the file may be cut short"},
    };
    for (const Case& c : help_cases) {
        EXPECT_EQ(fault_start(help_texts_load(write("a.txt", c.contents).c_str()), c.fault), c.fault) << c.name;
        EXPECT_EQ(g_help_text_count, c.count) << c.name;
    }
}

// A table that is no file it can read says why as the file layer words it,
// whichever table it is: the same words at start and on a language switch.
TEST_F(TextTables, UnreadableTablesSayTheFileLayersReason)
{
    const std::string folder = scratch_.path() + "/";
    std::filesystem::create_directory(folder + "folder.txt");
    ASSERT_TRUE(make_socket(folder + "socket.txt"));
    ASSERT_TRUE(make_link_loop(folder + "loop.txt"));
    ASSERT_TRUE(make_device_link(folder + "zero.txt", "/dev/zero"));
    // 10 GB that take no room on the disk.
    const std::string sparse = write("sparse.txt", "\"a\" \"END\"");
    std::filesystem::resize_file(sparse, uintmax_t(10) << 30);
    write("packed.txt", std::string("zzz\0abc", 7));  // a packed text's mark and no more of its header
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"missing.txt", "missing"},
        {"folder.txt", "a folder, not a file"},
        {"socket.txt", "a socket, not a file"},
        {"loop.txt", "a link that leads round in a loop, not a file"},
        {"zero.txt", "not a regular file (a FIFO or a device)"},
        {"sparse.txt", "larger than 64 MB"},
        {"packed.txt", "a packed text whose header or data is damaged"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts_load((folder + c.file).c_str()), c.fault) << c.file;
        EXPECT_EQ(g_text_count, 0) << c.file;
        EXPECT_EQ(help_texts_load((folder + c.file).c_str()), c.fault) << c.file;
        EXPECT_EQ(g_help_text_count, 0) << c.file;
    }
}

TEST_F(TextTables, LanguageListCountsTheNamesRead)
{
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"2\nEnglish\nFrancais\n", {"English", "Francais"}},
        {"5 English Francais", {"English", "Francais"}},
        {"1 " + std::string(300, 'n'), {std::string(255, 'n')}},
        {"x English", {}},
    };
    for (const Case& c : cases) {
        languages_load(write("languages.txt", c.text).c_str());
        std::vector<std::string> names(g_languages, g_languages + g_language_count);
        EXPECT_EQ(names, c.names) << c.text.substr(0, 20);
    }
}

}  // namespace
