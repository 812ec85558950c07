// The music player: music_mix driven by hand, then the threads for real.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/dsound_output.h"
#include "sound/music_periods.h"
#include "sound/music_player.h"
#include "sound/music_replay.h"
#include "sound/sound_output.h"
#include "tools/writers/module_writer.h"

namespace {

// Checks the music player's fades, playlist order, mixing and thread control. Modules are built in
// memory, written to the test's temporary folder and loaded from there by path, so the real loader
// runs too. The fixture's tests restart the current song and call music_mix themselves, which
// makes every step repeatable, then read the results from the player's globals. Those globals
// outlive a test, so the fixture resets them before each one and stops the music after it. The
// last test does without the fixture and drives the real threads.
std::string write_module(const char* name, const std::vector<uint8_t>& bytes)
{
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A MOD of song_length one-row-pattern orders whose last row breaks at once.
std::vector<uint8_t> short_mod(int marker_speed)
{
    ModBuilder mod;
    mod.song_length = 2;
    mod.orders = {0, 1};
    // Channel 0 sets the speed and D00 on channel 1 leaves each pattern after its first row, so
    // the song lasts 2 x marker_speed ticks: 2 at speed 1, 4 at speed 2.
    mod.cell(0, 0, 0, 0, 0, 0xF, marker_speed);
    mod.cell(0, 0, 1, 0, 0, 0xD, 0);
    mod.cell(1, 0, 1, 0, 0, 0xD, 0);
    return mod.bytes();
}

struct Player : ::testing::Test {
    void SetUp() override
    {
        music_playlist_clear();
        // Frames left over from an earlier test would otherwise be mixed before the first new
        // tick.
        g_music_song.fill = 0;
        g_music_volume = 1.0f;
        g_music_ceiling = 1.0f;
        g_music_fade_mode = MUSIC_FADE_IDLE;
        g_music_requested = -1;
        g_music_repeat = 0;
    }
    void TearDown() override { music_stop(); }
    // One tick per call at 882 frames a tick.
    void tick() { music_mix(882); }
};

TEST_F(Player, FadeOutReachesSilenceAndGoesIdle)
{
    ASSERT_EQ(music_load(write_module("a.zik", short_mod(1)).c_str()), 0);
    music_song_restart(g_music_playlist.current);
    music_set_fade_step(0.01f);
    music_set_fade(MUSIC_FADE_OUT);
    int ticks = 0;
    while (g_music_fade_mode.load() == MUSIC_FADE_OUT && ticks < 200) {
        tick();
        ticks++;
    }
    // 1.0 / 0.01 is 100 steps, but float rounding can leave a small remainder that takes one more
    // tick.
    EXPECT_GE(ticks, 100);
    EXPECT_LE(ticks, 101);
    EXPECT_EQ(g_music_volume.load(), 0.0f);
    tick();
    EXPECT_EQ(g_music_fade_mode.load(), MUSIC_FADE_IDLE);
    EXPECT_EQ(g_music_volume.load(), 0.0f);

    music_set_max_volume(0.5f);
    // Unlike the stepped fade out, this reaches the maximum volume within a single tick.
    music_set_fade(MUSIC_FADE_FULL);
    tick();
    EXPECT_EQ(g_music_volume.load(), 0.5f);
    music_set_fade(MUSIC_FADE_SILENT);
    tick();
    EXPECT_EQ(g_music_volume.load(), 0.0f);
}

TEST_F(Player, SongEndsRepeatOrAdvanceAndRequestsRestart)
{
    ASSERT_EQ(music_load(write_module("s0.zik", short_mod(1)).c_str()), 0);
    ASSERT_EQ(music_load(write_module("s1.zik", short_mod(2)).c_str()), 1);
    // A failed load takes no playlist slot: the next module still gets index 2.
    EXPECT_EQ(music_load("no_such_folder/missing.zik"), -1);
    XmBuilder xm;
    xm.tempo = 4;
    xm.bpm = 100;
    xm.patterns.push_back({});
    ASSERT_EQ(music_load(write_module("s2.zik", xm.bytes()).c_str()), 2);
    music_song_restart(g_music_playlist.current);
    // Speed 1: each row is one tick, each order one row.
    tick();
    tick();
    EXPECT_EQ(g_music_playlist.position, 1);
    EXPECT_EQ(g_music_song.order, 0);
    music_set_repeat(1);
    for (int i = 0; i < 4; i++) // speed 2 in this one
        tick();
    EXPECT_EQ(g_music_playlist.position, 1);
    EXPECT_EQ(g_music_song.order, 0);
    // Leaves the song halfway through its two-tick row. Without the restart, the next tick would
    // end the row and move to order 1.
    tick();
    music_request_song(1); // the song that plays: from its start
    tick();
    EXPECT_EQ(g_music_song.order, 0);
    EXPECT_EQ(g_music_song.tick, 0);
    music_request_song(9); // outside the playlist: kept
    tick();
    EXPECT_EQ(g_music_playlist.position, 1);
    music_request_song(2);
    tick();
    EXPECT_EQ(g_music_playlist.position, 2);
    EXPECT_EQ(g_music_song.speed, 4);
    // 100 BPM x 0.4 gives 40 ticks a second, and 44100 / 40 = 1102.5 is cut to 1102 samples.
    EXPECT_DOUBLE_EQ(g_music_song.tick_rate, 40.0);
    EXPECT_EQ(g_music_song.samples_per_tick, 1102);
    music_set_repeat(0);
    // Raising the flag by hand ends the song without playing out its pattern.
    g_music_song.song_end = 1;
    tick();
    EXPECT_EQ(g_music_playlist.position, 0); // wraps
}

TEST_F(Player, ChannelsClipAfterEveryAdditionAndTheMeterAverages)
{
    ASSERT_EQ(music_load(write_module("c.zik", short_mod(1)).c_str()), 0);
    music_song_restart(g_music_playlist.current);
    const int16_t a[] = {30000, 30000, 30000, -100};
    const int16_t b[] = {10000, -10000, 3, -7};
    for (int i = 0; i < 4; i++) {
        g_music_channel_buffers[0][i] = a[i];
        g_music_channel_buffers[1][i] = b[i];
        g_music_channel_buffers[2][i] = 0;
        g_music_channel_buffers[3][i] = 0;
    }
    // Marks two stereo frames as already rendered, so music_mix(2) uses up the values above
    // instead of rendering a tick over them.
    g_music_song.fill = 2;
    g_music_level_meter = 1;
    music_mix(2);
    g_music_level_meter = 0;
    EXPECT_EQ(g_music_block[0], 32767);
    EXPECT_EQ(g_music_block[1], 20000);
    EXPECT_EQ(g_music_block[2], 30003);
    EXPECT_EQ(g_music_block[3], -107);
    EXPECT_EQ(g_music_meter_left.load(), (32767 + 30003) / 2);
    // The meter averages absolute values, so -107 counts as 107.
    EXPECT_EQ(g_music_meter_right.load(), (20000 + 107) / 2);
    EXPECT_EQ(g_music_song.fill, 0);
}

// The threads for real on SDL's dummy driver: no hang, nothing left behind.
TEST(PlayerThreads, StartStopSuspendResumeManyTimes)
{
    // SDL reads this variable when its audio starts, so it must be set before sound_init.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(sound_init(nullptr), 1);
    std::string path = write_module("t.zik", short_mod(3));
    for (int i = 0; i < 40; i++) {
        music_playlist_clear();
        ASSERT_EQ(music_load(path.c_str()), 0);
        music_set_fade(MUSIC_FADE_FULL);
        music_start();
        ASSERT_EQ(g_music_playing.load(), 1);
        // The rounds alternate between stopping while playing, while suspended and after a resume;
        // the doubled calls check that repeating one does no harm.
        if (i % 3 == 1) {
            music_suspend();
            music_suspend();
        } else if (i % 3 == 2) {
            music_suspend();
            music_resume();
            music_resume();
        }
        music_stop();
        EXPECT_EQ(g_music_playing.load(), 0);
        EXPECT_EQ(g_music_playlist.count, 0);
    }
    // Long enough for blocks to be written behind the cursor.
    music_playlist_clear();
    ASSERT_EQ(music_load(path.c_str()), 0);
    music_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    music_suspend();
    music_stop();
    sound_shutdown();
}

} // namespace
