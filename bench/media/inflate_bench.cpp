// Our inflate against zlib's on the same raw deflate streams.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "bench/bench_compare.h"
#include "bench/media/bench_corpus.h"
#include "media/inflate.h"
#include "tools/writers/model_writer.h"

namespace {

std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data, int level)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = unsigned(data.size());
    z.next_out = out.data();
    z.avail_out = unsigned(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> model_stream()
{
    std::vector<ModelVertex> v;
    std::vector<ModelFace> f;
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; i++) {
        v.push_back({float(i % 100), float(i / 100), float(rng() % 16) * 0.25f, float(i % 100) / 100.0f, 0.5f});
        f.push_back({{i, (i + 1) % 20000, (i + 100) % 20000}, 0, int(i % 4)});
    }
    ModelChunkWriter w;
    ModelNodeHeader h;
    h.name = "mesh";
    w.mesh(0, 1, h, v, f);
    w.end();
    return w.bytes;
}

const std::vector<uint8_t>& corpus(int which)
{
    static const std::vector<uint8_t> data[3] = {bench_text(1 << 20), bench_picture(1024, 256, 4), model_stream()};
    return data[which];
}

const char* NAMES[3] = {"text", "picture", "model"};

void BM_InflateOurs(benchmark::State& state)
{
    const std::vector<uint8_t>& data = corpus(int(state.range(0)));
    const std::vector<uint8_t> packed = deflate_raw(data, 6);
    std::vector<uint8_t> out(data.size());
    g_inflate_limit = unsigned(out.size());
    inflate_reset_pool();
    const unsigned produced = inflate_stream(packed.data(), packed.size(), out.data(), 0);
    inflate_reset_pool();
    if (!bench_same_output(state, produced == data.size() && out == data, "the input, byte for byte")) return;
    for (auto _ : state) {
        g_inflate_limit = unsigned(out.size());
        inflate_reset_pool();
        benchmark::DoNotOptimize(inflate_stream(packed.data(), packed.size(), out.data(), 0));
        inflate_reset_pool();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(NAMES[state.range(0)]);
}

void BM_InflateZlib(benchmark::State& state)
{
    const std::vector<uint8_t>& data = corpus(int(state.range(0)));
    const std::vector<uint8_t> packed = deflate_raw(data, 6);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = const_cast<uint8_t*>(packed.data());
        z.avail_in = unsigned(packed.size());
        z.next_out = out.data();
        z.avail_out = unsigned(out.size());
        benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
        inflateEnd(&z);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(NAMES[state.range(0)]);
}

BENCHMARK(BM_InflateOurs)->DenseRange(0, 2);
BENCHMARK(BM_InflateZlib)->DenseRange(0, 2);
const bool inflate_paired = bench_compare("BM_InflateOurs", "BM_InflateZlib");

}  // namespace
