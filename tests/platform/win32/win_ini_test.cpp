#include "platform/win32/win_ini.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
