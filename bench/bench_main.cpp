// The main of every benchmark program: repetitions in random order by default
// (any flag given on the command line still wins), then the ratios of the
// pairs registered with bench_compare.
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_compare.h"

namespace {

struct Pair {
    std::string subject;
    std::string anchor;
};

std::vector<Pair>& pairs()
{
    static std::vector<Pair> registered;
    return registered;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string& function = run.run_name.function_name;
            const std::string full = run.run_name.str();
            seconds_[function][full.substr(function.size())] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (pairs().empty()) return;
        std::printf("\nRatios (anchor time / subject time, median real time; above 1: subject faster)\n");
        for (const Pair& pair : pairs()) {
            auto subject = seconds_.find(pair.subject);
            if (subject == seconds_.end()) continue;  // not selected, or skipped with its reason above
            for (const auto& [arguments, subject_seconds] : subject->second) {
                auto anchor = seconds_.find(pair.anchor);
                if (anchor == seconds_.end() || !anchor->second.count(arguments)) {
                    std::printf("!!! ANCHOR MISSING: %s%s has no %s%s to compare with: no ratio !!!\n",
                                pair.subject.c_str(), arguments.c_str(), pair.anchor.c_str(), arguments.c_str());
                    continue;
                }
                std::printf("  %s%s vs %s%s: %.2fx\n", pair.subject.c_str(), arguments.c_str(), pair.anchor.c_str(),
                            arguments.c_str(), anchor->second.at(arguments) / subject_seconds);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, std::map<std::string, double>> seconds_;
};

}  // namespace

bool bench_compare(const char* subject, const char* anchor)
{
    pairs().push_back({subject, anchor});
    return true;
}

int main(int argc, char** argv)
{
#ifdef BENCH_STEADY_HEAP
    // The GL driver copies every draw's data through malloc: a heap trimmed
    // and mapped afresh each frame faults pages by the million and makes the
    // figures swing tenfold between runs.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args = {argv[0], repetitions, interleave, aggregates};
    for (int i = 1; i < argc; i++) args.push_back(argv[i]);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
