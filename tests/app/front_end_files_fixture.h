// A scratch start folder, drive root and user data folder for the tests of
// the player's files, with the settings back at their first-run values.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/game_paths.h"
#include "game/settings.h"
#include "platform/win32/win_files.h"
#include "tests/platform/win32/scratch_folder.h"

inline std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PlayerFilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_ = scratch_.path() + "/start";
        drives_ = scratch_.path() + "/drives";
        user_data_ = scratch_.path() + "/xdg";
        std::filesystem::create_directories(start_);
        win_set_drive_root(drives_.c_str());
        std::filesystem::current_path(start_);
        settings_set_defaults();
        g_saves_unwritable = false;
    }
    void TearDown() override { win_set_drive_root(nullptr); }

    void write(const std::string& relative, const std::string& contents) const
    {
        scratch_.write("start/" + relative, contents);
    }
    void init() { paths_init_at(start_, user_data_); }

    ScratchFolder scratch_;
    std::string start_, drives_, user_data_;
};
