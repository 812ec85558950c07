// Stored replay traces held in memory, compared with a small fixed replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/game_sim/stored_trace.h"

// Compares the input, taken as a trace, with a 60-frame replay whose hash for frame f is f * 31.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayOutcome outcome;
    outcome.result = 1;
    outcome.frame = 60;
    for (int f = 0; f < 60; ++f)
        outcome.frame_hashes.push_back(static_cast<uint64_t>(f) * 31u);
    outcome.lines = {"0 first", "50 second"};
    const TraceComparison c =
        stored_trace_compare(std::string(reinterpret_cast<const char*>(data), size), outcome);
    // An unreadable trace must report no difference, as -1.
    if (!c.readable && c.first_difference != -1)
        std::abort();
    // 60 is allowed, one past the last frame, 59.
    if (c.first_difference > 60)
        std::abort();
    return 0;
}
