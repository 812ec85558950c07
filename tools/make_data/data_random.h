// The data tools' own random source (splitmix64), so that the same seed gives
// the same files with every standard library.
#pragma once

#include <cstdint>

class DataRandom {
public:
    explicit DataRandom(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // 0.0 .. 1.0, from 24 bits.
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }

private:
    uint64_t state_;
};
