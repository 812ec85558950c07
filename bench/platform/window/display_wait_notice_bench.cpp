// The notice of a display that does not answer: the time from the start of
// the video to the line on stderr (the README's "within three seconds"),
// and what the notice adds to a start that ends at once.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>

#include "platform/window/display_wait_notice.h"

namespace {

void BM_NoticeOfADisplayThatDoesNotAnswer(benchmark::State& state)
{
    int said[2];
    if (pipe(said) != 0) state.SkipWithError("no pipe");
    const int kept_stderr = dup(STDERR_FILENO);
    dup2(said[1], STDERR_FILENO);
    for (auto _ : state) {
        const auto armed = std::chrono::steady_clock::now();
        const DisplayWaitNotice notice;
        char line[256];
        [[maybe_unused]] ssize_t got = read(said[0], line, sizeof line);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - armed).count());
    }
    dup2(kept_stderr, STDERR_FILENO);
    close(kept_stderr);
    close(said[0]);
    close(said[1]);
}

void BM_StartThatEndsAtOnce(benchmark::State& state)
{
    for (auto _ : state) {
        const DisplayWaitNotice notice;
    }
}

}  // namespace

BENCHMARK(BM_NoticeOfADisplayThatDoesNotAnswer)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartThatEndsAtOnce)->Unit(benchmark::kMicrosecond);
