#include <cstdlib>
#include <cstring>

#include "engine/mesh/object3d.h"

size_t ByteStream::remaining() const
{
    if (!data || position < 0 || uint32_t(position) >= size) return 0;
    return size - uint32_t(position);
}

bool ByteStream::read_bytes(void* destination, size_t n)
{
    if (n > remaining()) {
        failed = true;
        position = int32_t(size);
        return false;
    }
    memcpy(destination, data + position, n);
    position += int32_t(n);
    return true;
}

uint32_t ByteStream::read_u32()
{
    uint8_t b[4] = {};
    if (!read_bytes(b, 4)) return 0;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

int32_t ByteStream::read_int()
{
    return int32_t(read_u32());
}

float ByteStream::read_float()
{
    const uint32_t bits = read_u32();
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

const char* ByteStream::read_text()
{
    const size_t n = remaining();
    const char* start = reinterpret_cast<const char*>(data + (n ? position : 0));
    const void* end = n ? memchr(start, 0, n) : nullptr;
    if (!end) {
        failed = true;
        position = int32_t(size);
        return nullptr;
    }
    position += int32_t(static_cast<const char*>(end) - start) + 1;
    return start;
}

int32_t ByteStream::int_at(size_t offset) const
{
    if (!data || offset > size || size - offset < 4) return 0;
    int32_t v;
    memcpy(&v, data + offset, 4);
    return v;
}

float ByteStream::float_at(size_t offset) const
{
    const int32_t bits = int_at(offset);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

uint8_t* ByteStream::take(size_t n)
{
    if (n > remaining()) {
        failed = true;
        position = int32_t(size);
        return nullptr;
    }
    uint8_t* out = static_cast<uint8_t*>(malloc(n ? n : 1));
    if (!out) return nullptr;
    memcpy(out, data + position, n);
    position += int32_t(n);
    return out;
}

void ByteStream::free()
{
    ::free(data);
    data = nullptr;
    position = 0;
    size = 0;
    failed = false;
}
