// What the main-menu frame and the play frame (level 1 of a new game, ball
// launched) of game_d3d9 cost in memory and time on the generated data set at
// 1024x768: each screen runs in a child process of its own, from the start
// of the program, so that its peak resident memory (VmHWM) is its own. The
// figures are the run's VmHWM and final VmRSS, the median frame time and the
// minor page faults per frame over the timed frames (a heap given back to the
// system every frame faults its pages in again: hundreds a frame), and the
// heap's bytes in use and free after them (free bytes are address space the
// heap holds, resident only where they were used before). This program sets no
// heap settings of its own (it is not a GL benchmark of the shared main):
// what it measures is the program's own heap policy. Run with
// SDL_VIDEODRIVER=offscreen in a Release build after building the game_data
// target.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/parity/program_driver.h"

namespace {

using program_driver::Clock;
using program_driver::Screen;

constexpr int WARM_UP_FRAMES = 60;
constexpr int TIMED_FRAMES = 300;

struct Figures {
    double median_ms = 0;
    double faults_per_frame = 0;
    double hwm_mb = 0;
    double rss_mb = 0;
    double heap_used_mb = 0;  // in use in the heap after the timed frames
    double heap_free_mb = 0;  // free in the heap then
    char error[200] = {};
};

// A "VmHWM:   123456 kB" line of /proc/self/status, in MB.
double status_mb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0;
}

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// In the child: runs the program to the screen and measures it.
Figures measure(Screen screen)
{
    Figures figures;
    std::vector<double> frames;
    Clock::time_point last;
    long faults_at_start = 0;
    const std::string error = program_driver::run("game_d3d9", screen, [&](Clock::time_point now, int frame) {
        if (frame == WARM_UP_FRAMES) faults_at_start = minor_faults();
        if (frame > WARM_UP_FRAMES) frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (frames.size() == TIMED_FRAMES) {
            figures.faults_per_frame = double(minor_faults() - faults_at_start) / TIMED_FRAMES;
            const struct mallinfo2 heap = mallinfo2();
            figures.heap_used_mb = double(heap.uordblks) / (1 << 20);
            figures.heap_free_mb = double(heap.fordblks) / (1 << 20);
            program_driver::quit();
        }
    });
    std::snprintf(figures.error, sizeof figures.error, "%s", error.c_str());
    figures.median_ms = program_driver::median(frames);
    figures.hwm_mb = status_mb("VmHWM:");
    figures.rss_mb = status_mb("VmRSS:");
    return figures;
}

// The figures of one screen from a child process of its own.
Figures measure_in_child(Screen screen)
{
    Figures figures;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        std::snprintf(figures.error, sizeof figures.error, "no pipe");
        return figures;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        const Figures measured = measure(screen);
        const ssize_t written = write(pipe_ends[1], &measured, sizeof measured);
        _exit(written == ssize_t(sizeof measured) ? 0 : 1);
    }
    close(pipe_ends[1]);
    const ssize_t got = child > 0 ? read(pipe_ends[0], &figures, sizeof figures) : 0;
    close(pipe_ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (got != ssize_t(sizeof figures)) std::snprintf(figures.error, sizeof figures.error, "the measuring process failed");
    return figures;
}

void run_screen(benchmark::State& state, Screen screen)
{
    for (auto _ : state) {
        const Figures figures = measure_in_child(screen);
        if (figures.error[0]) {
            state.SkipWithError(figures.error);
            break;
        }
        state.SetIterationTime(figures.median_ms / 1000.0);
        state.counters["VmHWM_MB"] = figures.hwm_mb;
        state.counters["VmRSS_MB"] = figures.rss_mb;
        state.counters["faults_per_frame"] = figures.faults_per_frame;
        state.counters["heap_used_MB"] = figures.heap_used_mb;
        state.counters["heap_free_MB"] = figures.heap_free_mb;
        std::fprintf(stderr,
                     "game_d3d9 %s: frame median %.2f ms, %.1f minor faults a frame, VmHWM %.1f MB, VmRSS %.1f MB, "
                     "heap %.1f MB in use and %.1f MB free\n",
                     screen == Screen::Menu ? "menu" : "play", figures.median_ms, figures.faults_per_frame,
                     figures.hwm_mb, figures.rss_mb, figures.heap_used_mb, figures.heap_free_mb);
    }
}

void BM_MenuMemory(benchmark::State& state) { run_screen(state, Screen::Menu); }
void BM_PlayMemory(benchmark::State& state) { run_screen(state, Screen::Play); }

BENCHMARK(BM_MenuMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
