// The modules the sound benchmarks render: an 8-channel MOD and a
// 16-channel XM with every channel busy.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> busy_mod();
std::vector<uint8_t> busy_xm();
