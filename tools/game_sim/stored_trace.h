// Stored replay traces: the hash of every frame's line and the full line of
// every STORED_LINE_EVERY-th frame, so that a replay that drifts names its
// first differing frame. The text:
//   result R frames N hash H
//   F HASH [LINE]        one per frame, LINE on every 50th frame
#pragma once

#include <string>

#include "tools/game_sim/replay.h"

constexpr int STORED_LINE_EVERY = 50;

// The stored form of a replay run with `every` = STORED_LINE_EVERY.
std::string stored_trace_text(const ReplayOutcome& outcome);

struct TraceComparison {
    bool readable = false;  // the stored text parsed
    int first_difference = -1;  // first differing frame, -1 when equal
    std::string detail;  // what differs, or why the text is unreadable
};

// Compares a replay (run with `every` = STORED_LINE_EVERY) with a stored
// trace. Damaged text gives readable false, never a crash.
TraceComparison stored_trace_compare(const std::string& stored, const ReplayOutcome& outcome);
