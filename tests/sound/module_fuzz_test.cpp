// Mutated module files: whatever the bytes, loading either fails cleanly or
// gives a module the replay plays without leaving its data (run under the
// address sanitizer).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sound/music_periods.h"
#include "sound/music_replay.h"
#include "tools/writers/module_writer.h"

namespace {

std::vector<uint8_t> rich_mod()
{
    ModBuilder mod;
    mod.channels = 6;
    mod.id = "6CHN";
    mod.song_length = 3;
    mod.orders = {0, 1, 0};
    mod.samples[0].data = std::vector<int8_t>(300, 20);
    mod.samples[0].loop_start = 100;
    mod.samples[0].loop_length = 200;
    mod.samples[4].data = std::vector<int8_t>(40, -30);
    const int effects[][2] = {{0x0, 0x37}, {0x1, 0x04}, {0x3, 0x08}, {0x4, 0x46}, {0x5, 0x21},
                              {0x7, 0x34}, {0x9, 0x01}, {0xA, 0x0F}, {0xE, 0x61}, {0xE, 0xD2}};
    for (int row = 0; row < 64; row += 3)
        for (int c = 0; c < 6; c++) {
            const int* e = effects[(row + c) % 10];
            mod.cell(row % 2, row, c, c % 2 ? 5 : 1, 428 - c * 20, e[0], e[1]);
        }
    return mod.bytes();
}

std::vector<uint8_t> rich_xm()
{
    XmBuilder xm;
    xm.channels = 4;
    xm.song_length = 2;
    xm.orders = {0, 1};
    xm.patterns.resize(2);
    xm.patterns[1].rows = 16;
    XmInstrumentSpec ins;
    for (int k = 0; k < 96; k++)
        ins.keymap[k] = uint8_t(k % 2);
    XmSampleSpec a;
    a.data = xm_delta8(std::vector<int8_t>(200, 15));
    a.type = 2;
    a.loop_start = 50;
    a.loop_length = 100;
    XmSampleSpec b;
    b.data = std::vector<uint8_t>(120, 3);
    b.type = 0x11;
    b.loop_length = 120;
    ins.samples = {a, b};
    ins.volume_envelope.points = {{0, 64}, {10, 20}, {30, 50}};
    ins.volume_envelope.type = 7;
    ins.volume_envelope.sustain = 1;
    ins.volume_envelope.loop_end = 2;
    ins.pan_envelope.points = {{0, 0}, {20, 64}};
    ins.pan_envelope.type = 5;
    ins.fadeout = 500;
    xm.instruments = {ins, ins};
    for (int row = 0; row < 64; row += 2)
        for (int c = 0; c < 4; c++)
            xm.cell(0, row, c) = {row % 7 == 0 ? 97 : 20 + row + c, 1 + c % 2, 16 + row, (row + c) % 16, row * 3};
    xm.cell(1, 3, 0) = {40, 1, 0, 0xB, 0};
    return xm.bytes();
}

void mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    int kind = int(rng() % 4);
    if (kind == 0 && !bytes.empty()) {
        bytes.resize(rng() % bytes.size());
        return;
    }
    int edits = 1 + int(rng() % 8);
    for (int i = 0; i < edits && !bytes.empty(); i++) {
        size_t at = rng() % bytes.size();
        if (kind == 1)
            bytes[at] = uint8_t(rng());
        else if (kind == 2)
            bytes[at] = 0xFF;
        else
            bytes[at] ^= uint8_t(1u << (rng() % 8));
    }
}

void play_a_while(MusicModule* module)
{
    music_song_restart(module);
    g_music_song.volume = 1.0f;
    for (int t = 0; t < 40; t++) {
        g_music_song.fill = 0;
        if (module->format == MUSIC_FORMAT_XM)
            music_tick_xm(module);
        else
            music_tick_mod(module);
        ASSERT_GE(g_music_song.order, 0);
        ASSERT_LT(g_music_song.order, module->song_length);
        ASSERT_GE(g_music_song.speed, 1);
    }
}

TEST(ModuleFuzz, MutatedFilesLoadOrFailAndPlayInBounds)
{
    music_period_tables_build();
    const std::vector<uint8_t> seeds[] = {rich_mod(), rich_xm()};
    std::mt19937 rng(20261214);
    int loaded = 0;
    for (int round = 0; round < 300; round++) {
        for (int s = 0; s < 2; s++) {
            std::vector<uint8_t> bytes = seeds[s];
            mutate(bytes, rng);
            MusicModule module{};
            int ok = s == 0 ? music_mod_parse(bytes.data(), bytes.size(), &module)
                            : music_xm_parse(bytes.data(), bytes.size(), &module);
            if (ok) {
                loaded++;
                play_a_while(&module);
            } else {
                EXPECT_EQ(module.patterns, nullptr);
            }
            music_module_free(&module);
        }
    }
    EXPECT_GT(loaded, 100);
}

} // namespace
