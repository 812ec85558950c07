// Choosing the next capture's name in a captures folder that already holds
// 20,000 captures, named as the game names them or in another case (a folder
// copied from a disk that ignores case): one listing of the folder each time.
#include "engine/screenshot_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int CAPTURES = 20000;

// A folder of the captures, made once for each spelling.
std::string captures_folder(bool other_case)
{
    char pattern[] = "/tmp/game_bench_captures_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    for (int n = 0; n < CAPTURES; n++) {
        char name[32];
        std::snprintf(name, sizeof name, other_case ? "SCREENSHOT%04d.TGA" : "screenshot%04d.tga", n);
        std::ofstream(folder + "/" + name) << 'x';
    }
    return folder;
}

void BM_NextCaptureNameIn20000(benchmark::State& state)
{
    const bool other_case = state.range(0) != 0;
    const std::string folder = captures_folder(other_case);
    const std::string prefix = folder + "/screenshot";
    const std::string expected = prefix + std::to_string(CAPTURES) + ".tga";
    for (auto _ : state) {
        const std::string name = screenshot_next_name(prefix.c_str());
        if (name != expected) state.SkipWithError(("chose " + name).c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_NextCaptureNameIn20000)->ArgName("other_case")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
