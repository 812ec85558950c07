// Bounds-checked reading of a file held in memory: a read past the end
// yields zeros and marks the reader failed, so parsers check once per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
    bool failed;
};

inline ByteReader byte_reader_make(const uint8_t* data, size_t size)
{
    return ByteReader{data, size, 0, false};
}

inline size_t byte_reader_left(const ByteReader& r)
{
    return r.pos < r.size ? r.size - r.pos : 0;
}

inline bool byte_reader_take(ByteReader& r, void* out, size_t n)
{
    if (r.failed || n > byte_reader_left(r)) {
        r.failed = true;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, r.data + r.pos, n);
    r.pos += n;
    return true;
}

inline void byte_reader_skip(ByteReader& r, size_t n)
{
    if (r.failed || n > byte_reader_left(r)) {
        r.failed = true;
        return;
    }
    r.pos += n;
}

inline uint8_t byte_reader_u8(ByteReader& r)
{
    uint8_t b[1];
    byte_reader_take(r, b, 1);
    return b[0];
}

inline uint16_t byte_reader_u16le(ByteReader& r)
{
    uint8_t b[2];
    byte_reader_take(r, b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

inline uint16_t byte_reader_u16be(ByteReader& r)
{
    uint8_t b[2];
    byte_reader_take(r, b, 2);
    return uint16_t((b[0] << 8) | b[1]);
}

inline uint32_t byte_reader_u32le(ByteReader& r)
{
    uint8_t b[4];
    byte_reader_take(r, b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
