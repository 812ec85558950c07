// Hand-made deflate streams for the decoder tests.
#pragma once

#include <cstdint>
#include <vector>

// Writes bits least significant first, as deflate stores them.
struct DeflateBits {
    std::vector<uint8_t> bytes;
    unsigned used = 0;  // bits used in the last byte

    void put(uint32_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; i++) {
            if (used == 0) bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << used);
            used = (used + 1) & 7;
        }
    }
    // A Huffman code goes most significant bit first.
    void put_code(uint32_t code, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) put((code >> i) & 1, 1);
    }
    void header(bool final_block, unsigned type)
    {
        put(final_block ? 1 : 0, 1);
        put(type, 2);
    }
    // Fixed-code literal/length symbol.
    void fixed_symbol(unsigned s)
    {
        if (s < 144) put_code(0x30 + s, 8);
        else if (s < 256) put_code(0x190 + s - 144, 9);
        else if (s < 280) put_code(s - 256, 7);
        else put_code(0xC0 + s - 280, 8);
    }
    // Fixed-code distance symbol.
    void fixed_distance(unsigned d) { put_code(d, 5); }
    void align()
    {
        used = 0;
    }
};
