#include "platform/win32/win_ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(WinIniTest, LooksUpValuesWithTheProfileRules)
{
    ScratchFolder scratch;
    scratch.write("data/gamename.ini",
                  "\xEF\xBB\xBF; title words\r\n"
                  "[Other]\r\nWindowName=wrong\r\n"
                  "[ Name ]\r\n"
                  "  WindowName  =   My Game  \r\n"
                  "GameName=\"Quoted\"\r\n"
                  "Empty=\r\n"
                  "Long=abcdefghij\n");
    scratch.enter();

    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* fallback;
        DWORD size;
        const char* expected;
        DWORD count;
    } cases[] = {
        {"data/gamename.ini", "Name", "WindowName", "dflt", 64, "My Game", 7},
        {"DATA\\GAMENAME.INI", "name", "windowname", "dflt", 64, "My Game", 7},
        {"data/gamename.ini", "Name", "GameName", "dflt", 64, "Quoted", 6},
        {"data/gamename.ini", "Name", "Empty", "dflt", 64, "", 0},
        {"data/gamename.ini", "Name", "Long", "dflt", 5, "abcd", 4},
        {"data/gamename.ini", "Name", "Missing", "3D Game", 64, "3D Game", 7},
        {"data/gamename.ini", "Nothing", "WindowName", "dflt", 64, "dflt", 4},
        {"data/absent.ini", "Name", "WindowName", "dflt  ", 64, "dflt", 4},
        {"data/absent.ini", "Name", "WindowName", "abcdef", 3, "ab", 2},
        {"data/absent.ini", "Name", "WindowName", nullptr, 64, "", 0},
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        DWORD count = GetPrivateProfileStringA(c.section, c.key, c.fallback, out, c.size, c.file);
        EXPECT_STREQ(out, c.expected) << c.file << " [" << c.section << "] " << c.key;
        EXPECT_EQ(count, c.count) << c.key;
    }
}

// A byte order mark before the first section, sections named without
// spaces, and files past the 1 MB that an INI file may take (read as missing).
TEST(WinIniTest, FirstLinesAndLargeFilesFollowTheRules)
{
    ScratchFolder scratch;
    scratch.enter();
    const std::string one_mb_comment = ";" + std::string((size_t(1) << 20) - 16, 'c') + "\n";
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"\xEF\xBB\xBF[Name]\r\nKey=bom\r\n", "bom"},
        {"[Name]\nKey=plain\n", "plain"},
        {"[Other]\nKey=wrong\n[Name]\nKey=second\n", "second"},
        {"[Nam]\nKey=wrong\n", "dflt"},
        {"[Name]\nKey=mb\n" + one_mb_comment, "mb"},          // exactly 1 MB
        {"[Name]\nKey=mb\n" + one_mb_comment + "\n", "dflt"},  // one byte more
    };
    for (const Case& c : cases) {
        scratch.write("test.ini", c.text);
        char out[16];
        GetPrivateProfileStringA("Name", "Key", "dflt", out, sizeof out, "test.ini");
        EXPECT_STREQ(out, c.expected) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    }
}

}  // namespace
