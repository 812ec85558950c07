// The settings files of the set, read with the INI service: the title words,
// the exit page (a real file inside html/), the troubleshooting links and the
// game folder.
#include "platform/win32/win_ini.h"
#include "tests/gamedata/generated_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ini(const std::string& file, const char* section, const char* key)
{
    char value[1024] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, (generated_set() / file).c_str());
    return value;
}

TEST(SettingsSet, TitleWordsExitPageLinksAndGameFolder)
{
    EXPECT_EQ(ini("data/gamename.ini", "Name", "WindowName"), "3D Orvinax");
    EXPECT_EQ(ini("data/gamename.ini", "Name", "GameName"), "3D Orvinax");
    EXPECT_EQ(ini("data/gamename.ini", "Name", "SubTitle"), "Tessaline");

    // The exit page is opened from inside html/: its name must resolve there
    // to a regular file that stays inside the folder.
    const std::string page = ini("data/html.ini", "Html", "FileName");
    ASSERT_FALSE(page.empty());
    const std::filesystem::path html = std::filesystem::canonical(generated_set() / "html");
    const std::filesystem::path target = html / page;
    ASSERT_TRUE(std::filesystem::is_regular_file(target)) << target;
    EXPECT_EQ(std::filesystem::canonical(target).parent_path(), html);

    for (int n = 1; n <= 6; ++n) {
        const std::string link = ini("data/html.ini", "TroubleShooting", ("Link" + std::to_string(n)).c_str());
        EXPECT_EQ(link.rfind("https://", 0), 0u) << "Link" << n << " = " << link;
    }

    const std::string game_path = ini("repertoire.ini", "Path", "GamePath");
    ASSERT_FALSE(game_path.empty());
    EXPECT_TRUE(game_path.back() == '\\' || game_path.back() == '/') << game_path;
    for (const char* key : {"SubDir1", "SubDir2", "SubDir3"}) EXPECT_FALSE(ini("repertoire.ini", "Path", key).empty()) << key;
}

} // namespace
