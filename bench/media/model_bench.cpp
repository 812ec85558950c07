// Loading a chunked model file of about 1 MB.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "media/scene.h"
#include "tools/writers/model_writer.h"

namespace {

std::vector<uint8_t> model_of_about_one_megabyte()
{
    ModelChunkWriter w;
    w.header();
    std::mt19937 rng(5);
    for (int part = 0; part < 12; part++) {
        std::vector<ModelVertex> v;
        std::vector<ModelFace> f;
        const int side = 60;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++)
                v.push_back({float(x), float(y), float(rng() % 100) * 0.01f, float(x) / side, float(y) / side});
        for (int y = 0; y + 1 < side; y++)
            for (int x = 0; x + 1 < side; x++) {
                const int p = y * side + x;
                f.push_back({{p, p + 1, p + side}, (x / 10) % 3, 0});
                f.push_back({{p + 1, p + side + 1, p + side}, (x / 10) % 3, 0});
            }
        ModelNodeHeader h;
        h.name = "part" + std::to_string(part);
        w.mesh(0, part, h, v, f);
    }
    w.end();
    return model_file(w.bytes, w.bytes.size() / 2);
}

void BM_ModelLoad(benchmark::State& state)
{
    const std::vector<uint8_t> file = model_of_about_one_megabyte();
    for (auto _ : state) {
        Scene scene;
        scene.smooth_normals = uint8_t(state.range(0));
        scene.load_memory(file.data(), file.size());
        benchmark::DoNotOptimize(scene.nodes.count);
    }
    state.SetLabel(std::to_string(file.size()) + " bytes, " + (state.range(0) ? "smooth" : "plain") + " normals");
}

BENCHMARK(BM_ModelLoad)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
