// The game's catalogue: loading from data/, re-trigger delays, no device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsound/dsound_output.h"
#include "platform/win32/win_files.h"
#include "sound/game_sounds.h"
#include "sound/music_player.h"
#include "tools/writers/module_writer.h"
#include "tools/writers/sound_writer.h"

namespace {

void write_game_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A game folder with the group sounds and two of the seven songs.
struct Catalogue : ::testing::Test {
    std::string previous;
    void SetUp() override
    {
        previous = win_getcwd();
        // One folder per test: the tests may run side by side.
        std::string root =
            ::testing::TempDir() + "catalogue_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        win_mkdir(root.c_str());
        win_mkdir((root + "/data").c_str());
        win_mkdir((root + "/data/sound").c_str());
        win_mkdir((root + "/data/music").c_str());
        ASSERT_EQ(win_chdir(root.c_str()), 0);
        const std::vector<uint8_t> wave = wave_file(std::vector<int16_t>(200, 100), 1, 44100);
        for (const char* name : {"MUR1", "MUR2", "MUR3", "Brique1", "Brique2", "Brique3", "Briques_ind1",
                                 "Briques_ind2", "Briques_ind3", "TIR", "TIRBUIBUI", "MENU"})
            write_game_file(std::string("data/sound/") + name + ".SND", wave);
        ModBuilder mod;
        write_game_file("data/music/MENU.ZIK", mod.bytes());
        write_game_file("data/music/GARDIEN.ZIK", mod.bytes());
        dsound_set_manual_output(1);
        g_setting_sound_system = 1;
    }
    void TearDown() override
    {
        game_sounds_free();
        dsound_set_manual_output(0);
        win_chdir(previous.c_str());
    }
    static bool playing(SoundBuffer* b)
    {
        DWORD status = 0;
        b->buffer8->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    }
};

TEST_F(Catalogue, LoadsEffectsGroupsAndSongsInOrder)
{
    ASSERT_EQ(game_sounds_load(), 1);
    EXPECT_EQ(g_setting_sound_system, 1);
    EXPECT_NE(g_snd_menu, nullptr);
    EXPECT_EQ(g_snd_enemy, nullptr); // missing file: a silent effect
    for (int k = 0; k < SOUND_GROUP_COPIES; k++)
        for (int v = 0; v < SOUND_GROUP_VARIANTS; v++)
            EXPECT_NE(g_sound_groups[SOUND_GROUP_HARD_BRICK].copies[k][v], nullptr);
    EXPECT_NE(g_sound_groups[SOUND_GROUP_ENEMY_SHOT].copies[7][0], nullptr);
    EXPECT_EQ(g_songs[SONG_MENU], 0);
    EXPECT_EQ(g_songs[SONG_LEVEL0], -1);
    EXPECT_EQ(g_songs[SONG_BOSS], 1);
    EXPECT_EQ(g_music_repeat.load(), 1);
    EXPECT_EQ(g_music_playing.load(), 1);
    // Loading again replaces everything rather than failing on a busy device.
    auto used = [] {
        int n = 0;
        for (int u : g_sound_slots.used)
            n += u;
        return n;
    };
    int first = used();
    EXPECT_EQ(first, 1 + 8 * 11);
    ASSERT_EQ(game_sounds_load(), 1);
    EXPECT_EQ(g_songs[SONG_BOSS], 1);
    EXPECT_EQ(used(), first);
}

TEST_F(Catalogue, ATwiceBusyGroupStaysSilentUntilItsDelayRunsOut)
{
    ASSERT_EQ(game_sounds_load(), 1);
    SoundGroup& bricks = g_sound_groups[SOUND_GROUP_BRICK];
    for (int i = 0; i < 3; i++)
        game_sounds_play_brick(1);
    EXPECT_TRUE(playing(bricks.copies[0][1]));
    EXPECT_TRUE(playing(bricks.copies[1][1]));
    EXPECT_FALSE(playing(bricks.copies[2][1]));
    EXPECT_EQ(bricks.delays[0], 10);
    EXPECT_EQ(bricks.delays[1], 10);
    bricks.copies[0][1]->buffer8->Stop();
    for (int i = 0; i < 9; i++)
        game_sounds_tick();
    game_sounds_play_brick(1);
    EXPECT_FALSE(playing(bricks.copies[0][1]));
    game_sounds_tick();
    game_sounds_play_brick(1);
    EXPECT_TRUE(playing(bricks.copies[0][1]));
    // Variants outside 0..2 play nothing.
    game_sounds_play_wall(-1);
    game_sounds_play_wall(3);
    EXPECT_EQ(g_sound_groups[SOUND_GROUP_WALL].delays[0], 0);
    game_sounds_play_enemy_shot();
    game_sounds_play_enemy_shot();
    EXPECT_TRUE(playing(g_sound_groups[SOUND_GROUP_ENEMY_SHOT].copies[1][0]));
}

// A damaged effect (eight copies loaded), an empty song and one cut short
// are each said once, naming the file as the file system spells it.
TEST_F(Catalogue, DamagedFilesAreSaidOnceByTheirRealName)
{
    std::remove("data/sound/Brique1.SND");
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = uint8_t(i * 2654435761u >> 13);
    write_file("data/sound/BRIQUE1.snd", noise);
    write_file("data/music/MENU.ZIK", {});
    std::vector<uint8_t> cut = ModBuilder().bytes();
    cut.resize(cut.size() / 2);
    write_file("data/music/GARDIEN.ZIK", cut);
    testing::internal::CaptureStderr();
    ASSERT_EQ(game_sounds_load(), 1);
    ASSERT_EQ(game_sounds_load(), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string folder = win_getcwd() + "/data/";
    const std::string effect = folder + "sound/BRIQUE1.snd: neither Ogg Vorbis nor WAVE data: that effect stays silent\n";
    const std::string song = folder + "music/MENU.ZIK: empty: that song stays silent\n";
    const std::string cut_song =
        folder + "music/GARDIEN.ZIK: ends before its module does: what is missing stays silent\n";
    for (const std::string& line : {effect, song, cut_song}) {
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << errors;
    }
    for (int k = 0; k < SOUND_GROUP_COPIES; k++)
        EXPECT_EQ(g_sound_groups[SOUND_GROUP_BRICK].copies[k][0], nullptr);
    EXPECT_EQ(g_songs[SONG_MENU], 0);
}

TEST(CatalogueDevice, NoDeviceSwitchesTheSoundSystemOff)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    g_setting_sound_system = 1;
    EXPECT_EQ(game_sounds_load(), -1);
    EXPECT_EQ(g_setting_sound_system, 0);
    EXPECT_EQ(g_snd_menu, nullptr);
    EXPECT_EQ(g_music_playing.load(), 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
