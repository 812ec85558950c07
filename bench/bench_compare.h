// Benchmarks measured against an anchor: another implementation of the same
// work, run in the same process. Every program's figures end with the ratio
// of each pair (the anchor's median time over the subject's: above 1 means the
// subject is faster), and with a loud line for any anchor that did not run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Pairs two benchmark functions by name; runs with the same arguments are
// compared. Call it from a namespace-scope initialiser.
bool bench_compare(const char* subject, const char* anchor);

// Before timing: a subject whose output differs from its anchor's is not
// measured at all. `what` says which output and the tolerance that held.
inline bool bench_same_output(benchmark::State& state, bool same, const std::string& what)
{
    if (!same) state.SkipWithError(("output differs from the anchor's: " + what).c_str());
    return same;
}
