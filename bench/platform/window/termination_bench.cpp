// The time from SIGTERM to the end of a process whose main thread is busy
// for good (a long load, a frame caught in a loop): the watcher's grace and
// its last words, here a settings-sized save.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/win32/atomic_file.h"
#include "platform/window/termination_signal.h"

namespace {

std::string g_saved_path;

const char* save_settings_sized_file()
{
    const std::string text(120, 's');
    return atomic_file_write(g_saved_path.c_str(), text.data(), text.size()) == 0 ? nullptr : "without its settings";
}

void BM_SigtermToEndOfABusyProgram(benchmark::State& state)
{
    char folder[] = "/tmp/termination_bench_XXXXXX";
    g_saved_path = std::string(mkdtemp(folder)) + "/config.txt";
    for (auto _ : state) {
        int ready[2];
        if (pipe(ready) != 0) state.SkipWithError("no pipe");
        const pid_t child = fork();
        if (child == 0) {
            termination_signal_install();
            termination_signal_set_last_words(save_settings_sized_file);
            const char byte = 1;
            [[maybe_unused]] ssize_t written = write(ready[1], &byte, 1);
            for (;;) pause();
        }
        close(ready[1]);
        char byte;
        [[maybe_unused]] ssize_t got = read(ready[0], &byte, 1);
        close(ready[0]);
        const auto signalled = std::chrono::steady_clock::now();
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count());
    }
    unlink(g_saved_path.c_str());
    rmdir(folder);
}

}  // namespace

BENCHMARK(BM_SigtermToEndOfABusyProgram)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
