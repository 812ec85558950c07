#include "tools/writers/deflate_writer.h"

#include <cstring>

namespace {

struct BitSink {
    std::vector<uint8_t> out;
    uint64_t buf = 0;
    unsigned count = 0;

    void put(uint32_t value, unsigned n)
    {
        buf |= uint64_t(value) << count;
        count += n;
        while (count >= 8) {
            out.push_back(uint8_t(buf));
            buf >>= 8;
            count -= 8;
        }
    }
    // Huffman codes are stored most significant bit first.
    void put_code(uint32_t code, unsigned n)
    {
        uint32_t r = 0;
        for (unsigned i = 0; i < n; i++) r |= ((code >> i) & 1) << (n - 1 - i);
        put(r, n);
    }
    void flush()
    {
        if (count) out.push_back(uint8_t(buf));
        buf = 0;
        count = 0;
    }
};

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void put_fixed_symbol(BitSink& s, unsigned symbol)
{
    if (symbol < 144) s.put_code(0x30 + symbol, 8);
    else if (symbol < 256) s.put_code(0x190 + symbol - 144, 9);
    else if (symbol < 280) s.put_code(symbol - 256, 7);
    else s.put_code(0xC0 + symbol - 280, 8);
}

void put_match(BitSink& s, unsigned length, unsigned distance)
{
    int l = 28;
    while (LENGTH_BASE[l] > length) l--;
    put_fixed_symbol(s, 257 + l);
    s.put(length - LENGTH_BASE[l], LENGTH_EXTRA[l]);
    int d = 29;
    while (DIST_BASE[d] > distance) d--;
    s.put_code(d, 5);
    s.put(distance - DIST_BASE[d], DIST_EXTRA[d]);
}

uint32_t hash3(const uint8_t* p)
{
    return ((uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]) * 2654435761u) >> 20;
}

}  // namespace

std::vector<uint8_t> deflate_compress(const uint8_t* data, size_t size)
{
    constexpr size_t WINDOW = 32768;
    std::vector<int64_t> head(size_t(1) << 12, -1);
    BitSink s;
    s.put(1, 1);  // one final block of fixed codes
    s.put(1, 2);
    size_t i = 0;
    while (i < size) {
        size_t best_length = 0, best_distance = 0;
        if (size - i >= 3) {
            const uint32_t h = hash3(data + i);
            const int64_t candidate = head[h];
            head[h] = int64_t(i);
            if (candidate >= 0 && i - size_t(candidate) <= WINDOW) {
                const size_t limit = size - i < 258 ? size - i : 258;
                size_t n = 0;
                while (n < limit && data[size_t(candidate) + n] == data[i + n]) n++;
                if (n >= 3) {
                    best_length = n;
                    best_distance = i - size_t(candidate);
                }
            }
        }
        if (best_length) {
            put_match(s, unsigned(best_length), unsigned(best_distance));
            for (size_t k = 1; k < best_length; k++)
                if (size - (i + k) >= 3) head[hash3(data + i + k)] = int64_t(i + k);
            i += best_length;
        } else {
            put_fixed_symbol(s, data[i]);
            i++;
        }
    }
    put_fixed_symbol(s, 256);
    s.flush();
    return s.out;
}

std::vector<uint8_t> deflate_store(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    size_t pos = 0;
    do {
        const size_t n = size - pos < 65535 ? size - pos : 65535;
        const bool last = pos + n == size;
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), data + pos, data + pos + n);
        pos += n;
    } while (pos < size);
    return out;
}

std::vector<uint8_t> zlib_compress(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out = {0x78, 0x01};
    const std::vector<uint8_t> body = deflate_compress(data, size);
    out.insert(out.end(), body.begin(), body.end());
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = b << 16 | a;
    for (int k = 3; k >= 0; k--) out.push_back(uint8_t(adler >> (8 * k)));
    return out;
}
