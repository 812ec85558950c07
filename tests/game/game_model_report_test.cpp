// What is said of a model file that gave no meshes: the file layer's reason,
// its limit, or that it is empty or too short to hold a model.
#include "game/game_mesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/game_test_support.h"
#include "tests/platform/win32/odd_entries.h"

namespace {

TEST(GameModelReport, EachDamageIsSaidWithWhatTheGameDoes)
{
    ScratchFolder folder;
    const std::string dir = folder.path() + "/";
    folder.write("empty.3d", "");
    folder.write("one.3d", "Q");
    folder.write("eight.3d", "QEV3Dv1.");
    folder.write("header.3d", "QEV3Dv1.1");
    folder.write("cut.3d", "QEV3Dv1.1 and no parts");
    folder.write("sparse.3d", "QEV3Dv1.1");
    std::filesystem::resize_file(dir + "sparse.3d", uintmax_t(10) << 30);  // 10 GB that take no room
    ASSERT_TRUE(make_socket(dir + "socket.3d"));
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"empty.3d", "empty"},
        {"one.3d", "too short to be a model (1 byte)"},
        {"eight.3d", "too short to be a model (8 bytes)"},
        {"header.3d", "not all of the model's parts can be read from it"},
        {"cut.3d", "not all of the model's parts can be read from it"},
        {"sparse.3d", "larger than 64 MB"},
        {"socket.3d", "a socket, not a file"},
        {"missing.3d", "missing"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        game_model_report((dir + c.file).c_str(), "not drawn");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), dir + c.file + ": " + c.said + ": not drawn\n") << c.file;
    }
}

}  // namespace
