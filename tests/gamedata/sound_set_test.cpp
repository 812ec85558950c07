// The 47 effects: the catalogue loads every one, each decodes to a clean,
// loud enough sound of a sensible length, the WAVE headers are canonical and
// no two effects are the same sound.
#include "platform/dsound/dsound_output.h"
#include "sound/game_sounds.h"
#include "sound/sound_output.h"
#include "tests/gamedata/generated_set.h"
#include "tools/make_data/make_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <set>

namespace {

TEST(SoundSet, CatalogueLoadsEveryEffectAndGroupVariant)
{
    GeneratedSetFolder folder;
    dsound_set_manual_output(1);
    g_setting_sound_system = 1;
    ASSERT_EQ(game_sounds_load(), 1);
    for (SoundBuffer* b : {g_snd_menu, g_snd_enemy, g_snd_explosion, g_snd_explosion2, g_snd_big_explosion,
                           g_snd_game_start, g_snd_paddle_jingle, g_snd_game_over, g_snd_gem, g_snd_paddle,
                           g_snd_electric, g_snd_gigablitz})
        EXPECT_NE(b, nullptr);
    for (SoundBuffer* b : g_snd_bonus) EXPECT_NE(b, nullptr);
    for (SoundBuffer* b : g_snd_malus) EXPECT_NE(b, nullptr);
    for (int g = 0; g < SOUND_GROUP_COUNT; ++g)
        for (int k = 0; k < SOUND_GROUP_COPIES; ++k)
            EXPECT_NE(g_sound_groups[g].copies[k][0], nullptr) << g;
    for (int g = 0; g < 3; ++g)
        for (int v = 0; v < SOUND_GROUP_VARIANTS; ++v) EXPECT_NE(g_sound_groups[g].copies[0][v], nullptr) << g;
    game_sounds_free();
    dsound_set_manual_output(0);
}

// Crossings of the zero line a second: the pitch a variant is heard at.
double crossings_per_second(const std::vector<int16_t>& s)
{
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings * 44100.0 / s.size();
}

TEST(SoundSet, EveryEffectIsCleanLoudEnoughAndItsOwnSound)
{
    const std::filesystem::path folder = generated_set() / "data/sound";
    const std::vector<std::string> names = sorted_files(folder);
    ASSERT_EQ(names.size(), 47u);
    int ogg = 0;
    std::set<std::vector<int16_t>> seen;
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = read_source(folder / name);
        std::vector<int16_t> s;
        ASSERT_TRUE(sound_decode_file((folder / name).c_str(), s)) << name;
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
            ++ogg;
            s.resize(s.size() / 2);  // the decoder pads an Ogg effect with as much silence
        } else {
            ASSERT_GE(bytes.size(), 44u);
            uint32_t data_size, rate;
            uint16_t align, bits, channels;
            std::memcpy(&data_size, &bytes[40], 4);
            std::memcpy(&rate, &bytes[24], 4);
            std::memcpy(&align, &bytes[32], 2);
            std::memcpy(&bits, &bytes[34], 2);
            std::memcpy(&channels, &bytes[22], 2);
            EXPECT_EQ(data_size, bytes.size() - 44) << name;
            EXPECT_EQ(std::memcmp(&bytes[36], "data", 4), 0) << name;
            EXPECT_EQ(align, 2) << name;
            EXPECT_EQ(bits, 16) << name;
            EXPECT_EQ(channels, 1) << name;
            EXPECT_EQ(rate, 44100u) << name;
        }
        const double seconds = s.size() / 44100.0;
        EXPECT_GE(seconds, 0.015) << name;
        EXPECT_LE(seconds, 2.5) << name;
        int peak = 0;
        size_t clipped = 0;
        for (int16_t v : s) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            clipped += v >= 32767 || v <= -32767;
        }
        EXPECT_GT(peak, 32767 / 4) << name << ": quieter than -12 dBFS";
        EXPECT_LE(clipped, s.size() / 1000) << name;
        const size_t edge = 88;  // 2 ms
        int edge_peak = 0;
        for (size_t i = 0; i < edge && i < s.size(); ++i)
            edge_peak = std::max({edge_peak, std::abs(static_cast<int>(s[i])), std::abs(static_cast<int>(s[s.size() - 1 - i]))});
        EXPECT_LT(edge_peak, 3277) << name << " starts or ends with a click";
        EXPECT_TRUE(seen.insert(s).second) << name << " sounds like another effect";
    }
    EXPECT_EQ(ogg, 3);

    // The three variants of each group rise in pitch.
    for (const char* group : {"MUR", "Brique", "Briques_ind"}) {
        double previous = 0;
        for (int v = 1; v <= 3; ++v) {
            std::vector<int16_t> s;
            ASSERT_TRUE(sound_decode_file((folder / (group + std::to_string(v) + ".SND")).c_str(), s));
            const double pitch = crossings_per_second(s);
            EXPECT_GT(pitch, previous * 1.05) << group << v;
            previous = pitch;
        }
    }
}

} // namespace
