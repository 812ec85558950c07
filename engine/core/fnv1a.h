// The 64-bit FNV-1a hash, for content fingerprints that stay the same on
// every machine and run.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t FNV1A_START = 14695981039346656037ull;  // the offset basis

// The hash of `bytes` bytes at `data`, continuing from `hash`.
inline uint64_t fnv1a(uint64_t hash, const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
