// The anchor: libopenmpt rendering the same modules at 44,100 Hz stereo
// 16-bit with linear interpolation, in blocks of the same size.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/sound/bench_modules.h"

namespace {

// Root mean square of the left channel over frames [first, first + count).
double left_rms(const std::vector<int16_t>& stereo, size_t first, size_t count)
{
    double sum = 0;
    for (size_t i = first; i < first + count; i++) sum += double(stereo[2 * i]) * stereo[2 * i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

size_t left_zero_crossings(const std::vector<int16_t>& stereo)
{
    size_t crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) crossings += (stereo[i - 2] < 0) != (stereo[i] < 0);
    return crossings;
}

// Two mixers never agree sample for sample (interpolation, ramps, panning
// laws, vibratos that beat differently over 16 channels): the same song is
// checked by its pitch (zero crossings of the first second within 10%) and
// its level (within 8 dB: the two master levels lie about 5 dB apart).
bool same_song(openmpt_module* module, const std::vector<uint8_t>& bytes, bool xm)
{
    const int blocks = 13;  // about one second
    const std::vector<int16_t> ours = bench_mix(bytes, xm, blocks);
    std::vector<int16_t> theirs(ours.size());
    for (int b = 0; b < blocks; b++)
        openmpt_module_read_interleaved_stereo(module, 44100, 3528, theirs.data() + size_t(b) * 2 * 3528);
    openmpt_module_set_position_seconds(module, 0);
    const size_t frames = ours.size() / 2;
    const double our_level = left_rms(ours, 0, frames), their_level = left_rms(theirs, 0, frames);
    if (our_level <= 0 || their_level <= 0 || std::fabs(20 * std::log10(our_level / their_level)) > 8) return false;
    const double crossings = double(left_zero_crossings(ours)), their_crossings = double(left_zero_crossings(theirs));
    return std::fabs(crossings - their_crossings) <= 0.1 * their_crossings;
}

void openmpt_render(benchmark::State& state, const std::vector<uint8_t>& bytes, bool xm)
{
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module) {
        state.SkipWithError("libopenmpt refused the module");
        return;
    }
    openmpt_module_set_repeat_count(module, -1);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    if (!bench_same_output(state, same_song(module, bytes, xm),
                           "pitch within 10% and level within 8 dB over the first second")) {
        openmpt_module_destroy(module);
        return;
    }
    std::vector<int16_t> block(2 * 3528);
    for (auto _ : state) {
        openmpt_module_read_interleaved_stereo(module, 44100, 3528, block.data());
        benchmark::DoNotOptimize(block[0]);
    }
    state.counters["music_s_per_s"] =
        benchmark::Counter(double(state.iterations()) * 3528 / 44100.0, benchmark::Counter::kIsRate);
    openmpt_module_destroy(module);
}

void BM_OpenmptMod8(benchmark::State& state)
{
    openmpt_render(state, busy_mod(), false);
}

void BM_OpenmptXm16(benchmark::State& state)
{
    openmpt_render(state, busy_xm(), true);
}

BENCHMARK(BM_OpenmptMod8);
BENCHMARK(BM_OpenmptXm16);

} // namespace
