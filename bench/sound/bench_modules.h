// The modules the sound benchmarks render: an 8-channel MOD and a
// 16-channel XM with every channel busy.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> busy_mod();
std::vector<uint8_t> busy_xm();

// The first blocks of the module as the game's mixer renders them (44,100 Hz
// stereo 16-bit, interleaved), for an anchor to compare with.
std::vector<int16_t> bench_mix(const std::vector<uint8_t>& bytes, bool xm, int blocks);
