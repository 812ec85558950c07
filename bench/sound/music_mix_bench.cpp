// Seconds of music the mixer renders per second of CPU, for an 8-channel MOD
// and a 16-channel XM with every channel playing a looped sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sound/music_periods.h"
#include "sound/music_player.h"
#include "sound/music_replay.h"
#include "bench/bench_compare.h"
#include "bench/sound/bench_modules.h"
#include "tools/writers/module_writer.h"

namespace {

std::vector<int8_t> tone(int length)
{
    std::vector<int8_t> data(size_t(length), 0);
    for (int i = 0; i < length; i++)
        data[size_t(i)] = int8_t(100 * std::sin(i * 0.3));
    return data;
}

} // namespace

std::vector<uint8_t> busy_mod()
{
    music_period_tables_build();
    ModBuilder mod;
    mod.id = "8CHN";
    mod.channels = 8;
    mod.samples[0].data = tone(2000);
    mod.samples[0].loop_start = 1000;
    mod.samples[0].loop_length = 1000;
    for (int row = 0; row < 64; row += 8)
        for (int c = 0; c < 8; c++)
            mod.cell(0, row, c, 1, g_music_periods[8][36 + c + row / 8] / 2, 0x4, 0x44);
    return mod.bytes();
}

std::vector<uint8_t> busy_xm()
{
    XmBuilder xm;
    xm.channels = 16;
    xm.patterns.push_back({});
    XmInstrumentSpec ins;
    XmSampleSpec s;
    s.data = xm_delta8(tone(2000));
    s.type = 2;
    s.loop_start = 1000;
    s.loop_length = 1000;
    ins.samples.push_back(s);
    ins.volume_envelope.points = {{0, 64}, {40, 32}, {80, 48}};
    ins.volume_envelope.type = 5;
    ins.volume_envelope.loop_start = 1;
    ins.volume_envelope.loop_end = 2;
    xm.instruments.push_back(ins);
    for (int row = 0; row < 64; row += 8)
        for (int c = 0; c < 16; c++)
            xm.cell(0, row, c) = {37 + c + row / 8, 1, 0, 0x4, 0x44};
    return xm.bytes();
}

namespace {

// Loads the module as the one song of the playlist, from its start.
bool start_song(const std::vector<uint8_t>& bytes, bool xm)
{
    MusicModule* module = new MusicModule();
    if (!(xm ? music_xm_parse(bytes.data(), bytes.size(), module) : music_mod_parse(bytes.data(), bytes.size(), module))) {
        delete module;
        return false;
    }
    g_music_playlist = MusicPlaylist{};
    g_music_playlist.modules[0] = module;
    g_music_playlist.count = 1;
    g_music_playlist.loaded = 1;
    g_music_playlist.current = module;
    music_set_repeat(1);
    music_set_fade(MUSIC_FADE_FULL);
    music_song_restart(module);
    g_music_song.fill = 0;
    return true;
}

void render(benchmark::State& state, const std::vector<uint8_t>& bytes, bool xm)
{
    if (!start_song(bytes, xm)) {
        state.SkipWithError("fixture did not load");
        return;
    }
    for (auto _ : state) {
        music_mix(MUSIC_BLOCK_FRAMES);
        benchmark::DoNotOptimize(g_music_block[0]);
    }
    // Seconds of music per second of run time.
    state.counters["music_s_per_s"] = benchmark::Counter(double(state.iterations()) * MUSIC_BLOCK_FRAMES / 44100.0,
                                                         benchmark::Counter::kIsRate);
    music_playlist_clear();
}

void BM_MixMod8(benchmark::State& state)
{
    render(state, busy_mod(), false);
}

void BM_MixXm16(benchmark::State& state)
{
    render(state, busy_xm(), true);
}

BENCHMARK(BM_MixMod8);
BENCHMARK(BM_MixXm16);
const bool mod_paired = bench_compare("BM_MixMod8", "BM_OpenmptMod8");
const bool xm_paired = bench_compare("BM_MixXm16", "BM_OpenmptXm16");

} // namespace

std::vector<int16_t> bench_mix(const std::vector<uint8_t>& bytes, bool xm, int blocks)
{
    std::vector<int16_t> out;
    if (!start_song(bytes, xm))
        return out;
    for (int b = 0; b < blocks; b++) {
        music_mix(MUSIC_BLOCK_FRAMES);
        out.insert(out.end(), g_music_block, g_music_block + 2 * MUSIC_BLOCK_FRAMES);
    }
    music_playlist_clear();
    return out;
}
