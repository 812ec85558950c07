// A repertoire.ini that is there but gives no GamePath: said once, naming the
// file where it is and why, and the saves go to the default game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/odd_entries.h"

namespace {

using GamePathFile = PlayerFilesFixture;

// Each case puts one kind of entry at the ini path, runs init() on it, then compares the whole of
// stderr and the resulting g_saves_dir.
TEST_F(GamePathFile, AFileThatGivesNoGamePathIsSaid)
{
    const std::string ini = start_ + "/repertoire.ini";
    // The inner lambda keeps only the pointer, so the text must outlive the table; the string
    // literals passed below do.
    const auto contents = [this](const char* text) { return [this, text] { write("repertoire.ini", text); }; };
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string said;  // after "<ini>: "; empty when nothing is said
        std::string saves;
    };
    const std::string moved = ": the game folder is the default one, c:\\QEV Games\\\n";
    // In "no GamePath", the key under [Other] does not count, yet SubDir2 under [Path] still
    // applies: the saves go to Keep inside the default folder.
    const Case cases[] = {
        {"none", [] {}, "", "c:/QEV Games/Saves/"},
        {"good", contents("[Path]\r\nGamePath=Games\\\r\n"), "", start_ + "/Games/Saves/"},
        {"empty", contents(""), "empty" + moved, "c:/QEV Games/Saves/"},
        {"no GamePath", contents("[Path]\r\nSubDir2=Keep\r\n[Other]\r\nGamePath=Games\\\r\n"),
         "holds no GamePath in a [Path] section" + moved, "c:/QEV Games/Keep/"},
        {"socket", [&ini] { ASSERT_TRUE(make_socket(ini)); }, "a socket, not a file" + moved, "c:/QEV Games/Saves/"},
        {"link loop", [&ini] { ASSERT_TRUE(make_link_loop(ini)); },
         "a link that leads round in a loop, not a file" + moved, "c:/QEV Games/Saves/"},
        {"device", [&ini] { ASSERT_TRUE(make_device_link(ini, "/dev/zero")); },
         "not a regular file (a FIFO or a device)" + moved, "c:/QEV Games/Saves/"},
        {"folder", [&ini] { std::filesystem::create_directory(ini); }, "a folder, not a file" + moved,
         "c:/QEV Games/Saves/"},
        {"10 GB",
         [&] {
             write("repertoire.ini", "[Path]\r\nGamePath=Games\\\r\n");
             // The valid GamePath stays at the start, so only the size can send the saves to the
             // default folder. The cast comes before the shift because 10 << 30 (10,737,418,240)
             // overflows a 32-bit int.
             std::filesystem::resize_file(ini, uintmax_t(10) << 30);
         },
         "larger than 1 MB" + moved, "c:/QEV Games/Saves/"},
    };
    for (const Case& c : cases) {
        // Removes a link itself, not its target, and does nothing when no entry exists, as in the
        // first round.
        std::filesystem::remove(ini);
        c.make();
        testing::internal::CaptureStderr();
        init();
        const std::string said = testing::internal::GetCapturedStderr();
        // Equality, not a search, so a message said twice fails too.
        EXPECT_EQ(said, c.said.empty() ? "" : ini + ": " + c.said) << c.name;
        EXPECT_EQ(g_saves_dir, c.saves) << c.name;
    }
}

}  // namespace
