// The maintainer's renderer writes exactly what the game's mixer produces,
// and a reference song renders to the same sound as when it was made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/fnv1a.h"
#include "sound/music_periods.h"
#include "sound/music_player.h"
#include "sound/music_replay.h"
#include "tools/writers/module_writer.h"

namespace {

const uint64_t REFERENCE_SONG_HASH = 0xd1248f2b73703fcbull;
const uint64_t REFERENCE_HASH_START = 1469598103934665603ull;  // what the reference was hashed from

// A little tune: a looped tone over four channels with slides, vibrato and
// arpeggio, two patterns.
std::vector<uint8_t> reference_song()
{
    music_period_tables_build();
    ModBuilder mod;
    mod.song_length = 2;
    mod.orders = {0, 1};
    std::vector<int8_t> tone(64);
    for (int i = 0; i < 64; i++)
        tone[size_t(i)] = int8_t(90 * std::sin(i * 2 * M_PI / 64));
    mod.samples[0].data = tone;
    mod.samples[0].loop_length = 64;
    const int notes[] = {36, 40, 43, 48, 43, 40};
    for (int row = 0; row < 64; row += 4) {
        int note = notes[(row / 4) % 6];
        mod.cell(0, row, 0, 1, g_music_periods[8][note] / 2, 0x0, 0x37);
        mod.cell(0, row + 2, 1, 1, g_music_periods[8][note + 12] / 2, 0x4, 0x46);
        mod.cell(1, row, 2, 1, g_music_periods[8][note - 12] / 2, 0xA, 0x01);
        mod.cell(1, row + 1, 3, 1, g_music_periods[8][note + 7] / 2, 0x3, 0x10);
    }
    return mod.bytes();
}

std::vector<uint8_t> read_all(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

TEST(ZikRender, WritesTheMixersBlocksAsAWave)
{
    std::string song = ::testing::TempDir() + "reference.zik";
    std::string wav = ::testing::TempDir() + "reference.wav";
    std::vector<uint8_t> bytes = reference_song();
    FILE* f = std::fopen(song.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::string command = std::string(ZIK_RENDER_PATH) + " " + song + " " + wav + " 2";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<uint8_t> file = read_all(wav);
    const size_t blocks = 2 * 44100 / MUSIC_BLOCK_FRAMES;
    ASSERT_EQ(file.size(), 44 + blocks * MUSIC_BLOCK_BYTES);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(file[22], 2);                                    // stereo
    EXPECT_EQ(file[24] | (file[25] << 8), 44100 & 0xFFFF);     // rate
    EXPECT_EQ(file[34], 16);                                   // bits

    // As the tool starts, whatever the tests before left in the command words:
    // a song request left by a stopped player would restart the song.
    music_playlist_clear();
    ASSERT_EQ(music_load(song.c_str()), 0);
    g_music_requested = -1;
    g_music_ceiling = 1.0f;
    music_set_repeat(1);
    music_set_fade(MUSIC_FADE_FULL);
    music_song_restart(g_music_playlist.current);
    g_music_song.fill = 0;
    std::vector<uint8_t> mixed;
    for (size_t b = 0; b < blocks; b++) {
        music_mix(MUSIC_BLOCK_FRAMES);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(g_music_block);
        mixed.insert(mixed.end(), p, p + MUSIC_BLOCK_BYTES);
    }
    music_playlist_clear();
    EXPECT_TRUE(std::equal(mixed.begin(), mixed.end(), file.begin() + 44));
    // The sound of the reference song when it was made; a change to the
    // replay that alters it must be heard (zik_render) before this moves.
    EXPECT_EQ(fnv1a(REFERENCE_HASH_START, mixed.data(), mixed.size()), REFERENCE_SONG_HASH);
    std::remove(song.c_str());
    std::remove(wav.c_str());
}

} // namespace
