// One text line of the game state per replayed frame, and the hash over them.
#pragma once

#include <cstdint>
#include <string>

// Not FNV1A_START (a digit short of it): the stored traces were hashed from this.
constexpr uint64_t TRACE_HASH_START = 1469598103934665603ull;

// Frame, factor, result, score and play counters, the paddle, every ball and
// capsule, the breakable cells left with a hash of the grid, and the counts
// of particles, missiles, brick flashes and bolts; then every live enemy
// ("en=x,y,life") and the boss when the level has one ("boss=x,y,NRJ,NRJSAT1,
// NRJSAT2"). Floats as "%.9g".
std::string replay_trace_line(int frame, float factor, int result);

// FNV-1a 64 of the line's bytes and a line end, continuing from hash.
uint64_t replay_trace_hash(uint64_t hash, const std::string& line);
