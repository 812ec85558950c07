/*
 * Checks how device-change messages move g_media_removed between 0 and 1. The fixture makes a
 * scratch folder the current directory, so a test decides whether data/Aide0.txt can be read
 * there. One test runs a table of volume events, setting the flag before each message and
 * comparing it afterwards; the other sends a null and a truncated header.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/win_files.h"
#include "tests/app/app_fixture.h"
#include "tests/platform/win32/scratch_folder.h"

namespace {

class DeviceChange : public AppWindowFixture {
protected:
    ScratchFolder scratch;
    std::string start_folder;
    // Initialised from scratch, so it must stay declared after it.
    std::string folder = scratch.path();

    void SetUp() override
    {
        AppWindowFixture::SetUp();
        // Read before the change of directory, so TearDown has a folder to return to even if the
        // next assertion fails.
        start_folder = win_getcwd();
        ASSERT_EQ(win_chdir(folder.c_str()), 0);
    }

    void TearDown() override
    {
        // Leaves the scratch folder before the fixture's members are destroyed; Windows does not
        // remove a process's current directory.
        win_chdir(start_folder.c_str());
        AppWindowFixture::TearDown();
    }

    // The help file as the data folder holds it, told apart by case.
    void put_data_back()
    {
        std::filesystem::create_directories(folder + "/data");
        FILE* file = std::fopen((folder + "/data/Aide0.txt").c_str(), "wb");
        // A fatal assertion only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop too.
        ASSERT_NE(file, nullptr);
        std::fputs("help\n", file);
        std::fclose(file);
    }
};

struct VolumeCase {
    const char* what;
    WPARAM event;
    DWORD device_type;
    WORD flags;
    bool data_readable;
    int before;
    int after;
};

TEST_F(DeviceChange, MediaVolumesSetAndClearTheRemovedFlag)
{
    const VolumeCase cases[] = {
        {"medium removed", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, DBTF_MEDIA, false, 0, 1},
        {"network volume removed", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, DBTF_NET, false, 0, 0},
        {"fixed volume removed", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, 0, false, 0, 0},
        {"other device removed", DBT_DEVICEREMOVECOMPLETE, 5, DBTF_MEDIA, false, 0, 0},
        {"medium back without the data", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, false, 1, 1},
        {"medium back with the data", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, DBTF_MEDIA, true, 1, 0},
        {"fixed volume arrives with the data", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 0, true, 1, 1},
        {"other event", 0x8001, DBT_DEVTYP_VOLUME, DBTF_MEDIA, true, 1, 1},
    };
    for (const VolumeCase& c : cases) {
        // Clears what an earlier row left, so data_readable alone decides whether the file exists.
        std::filesystem::remove_all(folder + "/data");
        if (c.data_readable) {
            ASSERT_NO_FATAL_FAILURE(put_data_back());
        }
        g_media_removed = c.before;
        // The unit mask has bit 0 for A:, so 1u << 4 names E:.
        DEV_BROADCAST_VOLUME volume = {sizeof volume, c.device_type, 0, 1u << 4, c.flags};
        window_test_send_device_change(g_hwnd, c.event, reinterpret_cast<DEV_BROADCAST_HDR*>(&volume));
        EXPECT_EQ(g_media_removed, c.after) << c.what;
    }
}

TEST_F(DeviceChange, IncompleteHeadersAreIgnored)
{
    // With the flag set and the data readable, a complete media arrival would clear it to 0, so a
    // 1 at the end shows both headers were ignored.
    g_media_removed = 1;
    ASSERT_NO_FATAL_FAILURE(put_data_back());
    EXPECT_EQ(app_device_change(g_hwnd, DBT_DEVICEARRIVAL, nullptr), TRUE);
    // A header that claims a volume but is too short to hold the flags.
    DEV_BROADCAST_HDR header = {sizeof header, DBT_DEVTYP_VOLUME, 0};
    window_test_send_device_change(g_hwnd, DBT_DEVICEARRIVAL, &header);
    EXPECT_EQ(g_media_removed, 1);
}

}  // namespace
