// Texture creation's pixel work: resampling with dithering, then packing.
#include "engine/texture_pixels.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

static void BM_ResampleDitherPack(benchmark::State& state)
{
    const int source = 300;
    const int size = static_cast<int>(state.range(0));
    std::vector<uint8_t> picture(static_cast<size_t>(source) * source * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 131);
    std::vector<uint16_t> texels(static_cast<size_t>(size) * size);
    for (auto _ : state) {
        uint8_t* resampled = texture_resample(picture.data(), source, source, size, size, true);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = texel_pack_r5g6b5(resampled + i * 4);
        free(resampled);
        benchmark::DoNotOptimize(texels.data());
    }
    // Bytes of the RGBA texture produced.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size) * size * 4);
}
BENCHMARK(BM_ResampleDitherPack)->Arg(256)->Arg(512);

static void BM_HalveImage(benchmark::State& state)
{
    const int size = 512;
    std::vector<uint8_t> picture(static_cast<size_t>(size) * size * 4, 77);
    for (auto _ : state) {
        uint8_t* half = halve_image(picture.data(), size, size, 4);
        benchmark::DoNotOptimize(half);
        free(half);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size) * size * 4);
}
BENCHMARK(BM_HalveImage);
