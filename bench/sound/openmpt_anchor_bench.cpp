// The anchor: libopenmpt rendering the same modules at 44,100 Hz stereo
// 16-bit with linear interpolation, in blocks of the same size.
#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>

#include <vector>

#include "bench/sound/bench_modules.h"

namespace {

void openmpt_render(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module) {
        state.SkipWithError("libopenmpt refused the module");
        return;
    }
    openmpt_module_set_repeat_count(module, -1);
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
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
    openmpt_render(state, busy_mod());
}

void BM_OpenmptXm16(benchmark::State& state)
{
    openmpt_render(state, busy_xm());
}

BENCHMARK(BM_OpenmptMod8);
BENCHMARK(BM_OpenmptXm16);

} // namespace
