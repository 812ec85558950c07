// The set's seven songs, read and played by the game's own music code: each
// of its intended kind, 30 to 90 seconds to the end of its order list, never
// silent for five seconds, never clipping, and the guardian's song the fastest.
// libopenmpt reads each the same way and plays it as long.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "sound/music_module.h"
#include "sound/music_periods.h"
#include "sound/music_player.h"
#include "sound/music_replay.h"
#include "tests/gamedata/generated_set.h"
#include "tests/gamedata/openmpt_song.h"

namespace {

struct SongCase {
    const char* name;
    bool xm;
    int channels;
};

const SongCase SONGS[] = {{"MENU", true, 8},     {"GARDIEN", true, 8},  {"NIVEAU0", false, 4}, {"NIVEAU1", false, 4},
                          {"NIVEAU2", false, 8}, {"NIVEAU3", false, 4}, {"NIVEAU4", false, 4}};

std::string song_path(const char* name) { return (generated_set() / "data/music" / (std::string(name) + ".ZIK")).string(); }

// Rows per second of a song at its own speed and tempo.
double rows_per_second(const MusicModule& m) { return (m.bpm * 2.0 / 5.0) / m.tempo; }

TEST(MusicSet, EverySongReadsAlikeInBothReadersAndLastsHalfAMinuteToAMinuteAndAHalf)
{
    music_period_tables_build();
    for (const SongCase& song : SONGS) {
        const std::string path = song_path(song.name);
        EXPECT_EQ(music_is_xm(path.c_str()), song.xm ? 1 : 0) << song.name;
        MusicModule module{};
        ASSERT_EQ(song.xm ? music_xm_read(path.c_str(), &module) : music_mod_read(path.c_str(), &module), 1) << song.name;
        EXPECT_EQ(module.channels, song.channels) << song.name;
        EXPECT_GE(module.song_length, 4) << song.name;
        const OpenmptSong theirs = openmpt_song_read(path);
        ASSERT_TRUE(theirs.opened) << song.name << ": libopenmpt refused it";
        EXPECT_EQ(theirs.type, song.xm ? "xm" : "mod") << song.name;
        EXPECT_EQ(theirs.channels, module.channels) << song.name;
        EXPECT_EQ(theirs.orders, module.song_length) << song.name;
        EXPECT_EQ(theirs.patterns, module.pattern_count) << song.name;
        music_module_free(&module);

        music_playlist_clear();
        ASSERT_GE(music_load(path.c_str()), 0) << song.name;
        music_set_repeat(0);
        music_set_fade(MUSIC_FADE_FULL);
        music_song_restart(g_music_playlist.current);
        g_music_song.fill = 0;
        const long window = 5L * 44100 / MUSIC_BLOCK_FRAMES;
        long blocks = 0, clipped = 0, samples = 0;
        double window_energy = 0, quietest = 1e30;
        // The end of the order list shows as the position going back to its start.
        int previous_order = 0;
        bool ended = false;
        while (!ended && blocks < 100L * 44100 / MUSIC_BLOCK_FRAMES) {
            music_mix(MUSIC_BLOCK_FRAMES);
            ended = g_music_song.order < previous_order;
            previous_order = g_music_song.order;
            for (int16_t v : g_music_block) {
                clipped += std::abs(int(v)) >= 32767;
                window_energy += double(v) * v;
            }
            samples += 2 * MUSIC_BLOCK_FRAMES;
            if (++blocks % window == 0) {
                quietest = std::min(quietest, std::sqrt(window_energy / (2.0 * MUSIC_BLOCK_FRAMES * window)));
                window_energy = 0;
            }
        }
        const double seconds = double(blocks) * MUSIC_BLOCK_FRAMES / 44100;
        EXPECT_GE(seconds, 30) << song.name;
        EXPECT_LE(seconds, 90) << song.name;
        EXPECT_NEAR(theirs.seconds, seconds, 0.05 * seconds) << song.name << ": libopenmpt's length differs";
        EXPECT_GT(quietest, 300) << song.name << ": a silent five seconds";
        EXPECT_LE(double(clipped) / double(samples), 0.001) << song.name;
        music_playlist_clear();
    }
}

TEST(MusicSet, TheGuardianSongIsFasterThanEveryLevelSong)
{
    MusicModule guardian{};
    ASSERT_EQ(music_xm_read(song_path("GARDIEN").c_str(), &guardian), 1);
    for (const char* level : {"NIVEAU0", "NIVEAU1", "NIVEAU2", "NIVEAU3", "NIVEAU4"}) {
        MusicModule song{};
        ASSERT_EQ(music_mod_read(song_path(level).c_str(), &song), 1) << level;
        song.bpm = song.bpm > 0 ? song.bpm : 125;
        song.tempo = song.tempo > 0 ? song.tempo : 6;
        EXPECT_GT(rows_per_second(guardian), rows_per_second(song)) << level;
        music_module_free(&song);
    }
    music_module_free(&guardian);
}

}  // namespace
