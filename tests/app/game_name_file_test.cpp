// The keys of data/gamename.ini: a value that fits its room is used whole and
// said nothing of; one character more and it is cut with one line.
#include "app/game_name_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win_files.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

TEST(GameNameFile, AKeyIsCutOnlyPastItsRoom)
{
    constexpr size_t ROOM = 512;
    ScratchFolder scratch;
    scratch.enter();
    const struct {
        size_t length;
        size_t kept;
        bool said;
    } cases[] = {{0, 0, false}, {ROOM - 2, ROOM - 2, false}, {ROOM - 1, ROOM - 1, false}, {ROOM, ROOM - 1, true},
                 {5000, ROOM - 1, true}};
    for (const auto& c : cases) {
        scratch.write("data/gamename.ini", "[Name]\r\nGameName=" + std::string(c.length, 'O') + "\r\n");
        char out[ROOM];
        testing::internal::CaptureStderr();
        game_name_key_read("GameName", "3D Orvinax", out, ROOM);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(out), std::string(c.kept, 'O')) << c.length;
        EXPECT_EQ(said, c.said ? win_resolve_path(GAME_NAME_FILE) +
                                     ": GameName is longer than 511 characters: only its first 511 are used\n"
                               : "")
            << c.length;
    }
}

// No buffer or no room: nothing is written. Room for the terminator alone
// gives the empty text.
TEST(GameNameFile, NoRoomWritesNothingAndOneByteIsTheEmptyText)
{
    ScratchFolder scratch;
    scratch.enter();
    scratch.write("data/gamename.ini", "[Name]\r\nGameName=Orvinax\r\n");
    char out[2] = {'x', 'y'};
    testing::internal::CaptureStderr();
    game_name_key_read("GameName", "3D Orvinax", nullptr, sizeof out);
    game_name_key_read("GameName", "3D Orvinax", out, 0);
    EXPECT_EQ(out[0], 'x');
    game_name_key_read("GameName", "3D Orvinax", out, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 'y');
}

}  // namespace
