// JPEG 2000 pictures through OpenJPEG's encoder, lossless, for test fixtures
// and data tools.
#pragma once

#include <cstdint>
#include <vector>

struct Jp2WriteOptions {
    bool boxes = false;      // a .jp2 file with boxes, else a bare .j2k codestream
    int precision = 8;       // bits per sample
    bool subsample_chroma = false;  // components after the first at half size
};

// planes[k] holds component k row by row (half size, rounded up, when
// subsampled). Empty on failure.
std::vector<uint8_t> jp2_write_memory(int width, int height, const std::vector<std::vector<int32_t>>& planes,
                                      const Jp2WriteOptions& options);
