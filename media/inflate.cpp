#include "media/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian words");

unsigned g_inflate_limit = 0;

namespace {

// A table entry: bits 0-3 the bits the code takes (for a link: the primary
// bits), bits 8-11 the extra bits that follow (for a link: the subtable bits),
// bits 12-14 the kind, bits 16-31 the value (literal, base length, base
// distance, code-length symbol or subtable offset).
enum : uint32_t { KIND_SYMBOL = 0, KIND_LENGTH = 1, KIND_END = 2, KIND_LINK = 3, KIND_INVALID = 4 };

constexpr uint32_t make_entry(uint32_t kind, uint32_t value, uint32_t extra)
{
    return (value << 16) | (kind << 12) | (extra << 8);
}
constexpr uint32_t entry_kind(uint32_t e) { return (e >> 12) & 7; }
constexpr uint32_t entry_bits(uint32_t e) { return e & 15; }
constexpr uint32_t entry_extra(uint32_t e) { return (e >> 8) & 15; }
constexpr uint32_t entry_value(uint32_t e) { return e >> 16; }
constexpr uint32_t INVALID_ENTRY = make_entry(KIND_INVALID, 0, 0);

constexpr int MAX_BITS = 15;
constexpr int LITLEN_PRIMARY = 10;
constexpr int DIST_PRIMARY = 8;
constexpr int CODELEN_PRIMARY = 7;
constexpr int LITLEN_SYMBOLS = 288;
constexpr int DIST_SYMBOLS = 32;
constexpr int CODELEN_SYMBOLS = 19;
// Room for the primary table and one full-size subtable per long symbol.
constexpr int LITLEN_ROOM = (1 << LITLEN_PRIMARY) + LITLEN_SYMBOLS * (1 << (MAX_BITS - LITLEN_PRIMARY));
constexpr int DIST_ROOM = (1 << DIST_PRIMARY) + DIST_SYMBOLS * (1 << (MAX_BITS - DIST_PRIMARY));

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t CODELEN_ORDER[CODELEN_SYMBOLS] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct SymbolPayloads {
    uint32_t litlen[LITLEN_SYMBOLS];
    uint32_t dist[DIST_SYMBOLS];
    uint32_t codelen[CODELEN_SYMBOLS];
};

constexpr SymbolPayloads make_payloads()
{
    SymbolPayloads p{};
    for (int s = 0; s < 256; s++) p.litlen[s] = make_entry(KIND_SYMBOL, s, 0);
    p.litlen[256] = make_entry(KIND_END, 0, 0);
    for (int s = 257; s < 286; s++) p.litlen[s] = make_entry(KIND_LENGTH, LENGTH_BASE[s - 257], LENGTH_EXTRA[s - 257]);
    p.litlen[286] = p.litlen[287] = INVALID_ENTRY;
    for (int s = 0; s < 30; s++) p.dist[s] = make_entry(KIND_SYMBOL, DIST_BASE[s], DIST_EXTRA[s]);
    p.dist[30] = p.dist[31] = INVALID_ENTRY;
    for (int s = 0; s < CODELEN_SYMBOLS; s++) p.codelen[s] = make_entry(KIND_SYMBOL, s, 0);
    return p;
}
constexpr SymbolPayloads PAYLOADS = make_payloads();

// Tables of the current block, and the fixed ones, built on first use.
uint32_t g_litlen_table[LITLEN_ROOM];
uint32_t g_dist_table[DIST_ROOM];
uint32_t g_codelen_table[1 << CODELEN_PRIMARY];
uint32_t g_fixed_litlen_table[LITLEN_ROOM];
uint32_t g_fixed_dist_table[DIST_ROOM];
bool g_fixed_built = false;

constexpr std::array<uint8_t, 256> make_byte_reverse()
{
    std::array<uint8_t, 256> r{};
    for (int i = 0; i < 256; i++)
        for (int bit = 0; bit < 8; bit++)
            if (i & (1 << bit)) r[size_t(i)] |= uint8_t(0x80 >> bit);
    return r;
}
constexpr std::array<uint8_t, 256> BYTE_REVERSE = make_byte_reverse();

// The code's `length` low bits in the opposite order (length up to 16).
inline uint32_t reverse_bits(uint32_t code, int length)
{
    const uint32_t r16 = uint32_t(BYTE_REVERSE[code & 0xFF]) << 8 | BYTE_REVERSE[(code >> 8) & 0xFF];
    return r16 >> (16 - length);
}

// Builds the lookup table of a canonical code from its code lengths (RFC 1951
// 3.2.2). Codes longer than the primary bits go to subtables reached through a
// link entry. Unused slots of an incomplete code are invalid; a complete code
// covers every slot, so nothing is filled twice. Returns false for an
// over-subscribed code.
bool build_table(const uint8_t* lengths, int n, const uint32_t* payload, int primary, uint32_t* table, int room)
{
    int count[MAX_BITS + 1] = {};
    for (int s = 0; s < n; s++) count[lengths[s]]++;
    count[0] = 0;
    int left = 1;
    int max_length = 0;
    for (int len = 1; len <= MAX_BITS; len++) {
        left = (left << 1) - count[len];
        if (left < 0) return false;
        if (count[len]) max_length = len;
    }
    const bool complete = left == 0;

    // The symbols in code order: by length, then by value. Their codes then
    // simply count up, and codes sharing their primary bits come together.
    int offset[MAX_BITS + 2] = {};
    for (int len = 1; len <= MAX_BITS; len++) offset[len + 1] = offset[len] + count[len];
    uint16_t ordered[LITLEN_SYMBOLS];
    for (int s = 0; s < n; s++)
        if (lengths[s]) ordered[offset[lengths[s]]++] = uint16_t(s);
    const int used = offset[MAX_BITS + 1];

    const uint32_t primary_size = 1u << primary;
    if (!complete)
        for (uint32_t i = 0; i < primary_size; i++) table[i] = INVALID_ENTRY;
    const int sub_bits = max_length > primary ? max_length - primary : 0;
    const uint32_t sub_size = 1u << sub_bits;
    uint32_t next_free = primary_size;
    uint32_t linked_slot = primary_size;  // the slot of the last subtable made
    uint32_t* sub = nullptr;

    uint32_t code = 0;
    int len = 0;
    for (int k = 0; k < used; k++) {
        const int s = ordered[k];
        if (lengths[s] != len) {
            code <<= lengths[s] - len;
            len = lengths[s];
        }
        const uint32_t rev = reverse_bits(code++, len);
        if (len <= primary) {
            const uint32_t e = payload[s] | uint32_t(len);
            for (uint32_t i = rev; i < primary_size; i += 1u << len) table[i] = e;
            continue;
        }
        const uint32_t slot = rev & (primary_size - 1);
        if (slot != linked_slot) {
            if (next_free + sub_size > uint32_t(room)) return false;
            sub = table + next_free;
            if (!complete)
                for (uint32_t i = 0; i < sub_size; i++) sub[i] = INVALID_ENTRY;
            table[slot] = make_entry(KIND_LINK, next_free, uint32_t(sub_bits)) | uint32_t(primary);
            linked_slot = slot;
            next_free += sub_size;
        }
        const uint32_t e = payload[s] | uint32_t(len - primary);
        for (uint32_t i = rev >> primary; i < sub_size; i += 1u << (len - primary)) sub[i] = e;
    }
    return true;
}

void build_fixed_tables()
{
    uint8_t lengths[LITLEN_SYMBOLS];
    for (int s = 0; s < LITLEN_SYMBOLS; s++) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    build_table(lengths, LITLEN_SYMBOLS, PAYLOADS.litlen, LITLEN_PRIMARY, g_fixed_litlen_table, LITLEN_ROOM);
    uint8_t dist_lengths[DIST_SYMBOLS];
    memset(dist_lengths, 5, sizeof dist_lengths);
    build_table(dist_lengths, DIST_SYMBOLS, PAYLOADS.dist, DIST_PRIMARY, g_fixed_dist_table, DIST_ROOM);
    g_fixed_built = true;
}

// Bits from the input, least significant first. Past the end it feeds zero
// bytes and counts them, so that a read that went beyond the input is seen.
struct BitReader {
    const uint8_t* next;
    const uint8_t* end;
    uint64_t buf = 0;
    unsigned count = 0;
    unsigned phantom = 0;

    void refill()
    {
        if (end - next >= 8) {
            uint64_t word;
            memcpy(&word, next, 8);
            buf |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
        } else {
            refill_slow();
        }
    }
    void refill_slow()
    {
        while (count <= 56) {
            uint64_t byte = 0;
            if (next < end) {
                byte = *next++;
            } else {
                phantom++;
            }
            buf |= byte << count;
            count += 8;
        }
    }
    // True once a taken bit lay past the end of the input.
    bool overrun() const { return phantom != 0 && phantom * 8 > count; }
    uint32_t peek(unsigned n) const { return uint32_t(buf & ((uint64_t(1) << n) - 1)); }
    void drop(unsigned n)
    {
        buf >>= n;
        count -= n;
    }
    uint32_t take(unsigned n)
    {
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // One symbol through a table; needs 15 bits in the buffer.
    uint32_t decode(const uint32_t* table, int primary)
    {
        uint32_t e = table[peek(primary)];
        if (entry_kind(e) == KIND_LINK) {
            drop(entry_bits(e));
            e = table[entry_value(e) + peek(entry_extra(e))];
        }
        drop(entry_bits(e));
        return e;
    }
};

bool read_dynamic_tables(BitReader& br)
{
    br.refill();
    const int hlit = int(br.take(5)) + 257;
    const int hdist = int(br.take(5)) + 1;
    const int hclen = int(br.take(4)) + 4;
    uint8_t codelen_lengths[CODELEN_SYMBOLS] = {};
    for (int i = 0; i < hclen; i++) {
        br.refill();
        codelen_lengths[CODELEN_ORDER[i]] = uint8_t(br.take(3));
    }
    if (br.overrun()) return false;
    if (!build_table(codelen_lengths, CODELEN_SYMBOLS, PAYLOADS.codelen, CODELEN_PRIMARY, g_codelen_table,
                     1 << CODELEN_PRIMARY))
        return false;

    uint8_t lengths[LITLEN_SYMBOLS + DIST_SYMBOLS] = {};
    const int n = hlit + hdist;
    int i = 0;
    while (i < n) {
        br.refill();
        const uint32_t e = br.decode(g_codelen_table, CODELEN_PRIMARY);
        if (entry_kind(e) != KIND_SYMBOL) return false;
        const uint32_t symbol = entry_value(e);
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + int(br.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(br.take(3));
        } else {
            repeat = 11 + int(br.take(7));
        }
        // A repeat past the count is ignored beyond it.
        if (repeat > n - i) repeat = n - i;
        memset(lengths + i, value, size_t(repeat));
        i += repeat;
    }
    if (br.overrun()) return false;

    uint8_t dist_lengths[DIST_SYMBOLS] = {};
    memcpy(dist_lengths, lengths + hlit, size_t(hdist));
    return build_table(lengths, hlit, PAYLOADS.litlen, LITLEN_PRIMARY, g_litlen_table, LITLEN_ROOM) &&
           build_table(dist_lengths, DIST_SYMBOLS, PAYLOADS.dist, DIST_PRIMARY, g_dist_table, DIST_ROOM);
}

// Copies a match that may overlap its source (distance below the length).
// Output that repeats every `distance` bytes also repeats every multiple of
// it, so a short distance is widened to at least 8 for whole-word copies.
inline void copy_match(uint8_t* output, unsigned out, unsigned distance, unsigned length)
{
    uint8_t* dst = output + out;
    if (distance == 1) {
        memset(dst, dst[-1], length);
        return;
    }
    unsigned step = distance;
    if (step < 8) {
        step *= (8 + distance - 1) / distance;
        const unsigned head = length < step ? length : step;
        for (unsigned i = 0; i < head; i++) dst[i] = dst[int(i) - int(distance)];
        dst += head;
        length -= head;
    }
    const uint8_t* src = dst - step;
    while (length >= 8) {
        memcpy(dst, src, 8);
        dst += 8;
        src += 8;
        length -= 8;
    }
    while (length--) *dst++ = *src++;
}

enum class BlockEnd { Next, Stop };

// Decodes one Huffman-coded block. Every field is fetched after a refill that
// leaves at least 56 bits, enough for a length code and its extra bits (20)
// followed by a distance code and its extra bits (28).
inline BlockEnd decode_symbols(BitReader& br, const uint32_t* litlen, const uint32_t* dist, uint8_t* output, unsigned& out,
                               unsigned limit)
{
    for (;;) {
        if (out >= limit) return BlockEnd::Stop;
        br.refill();
        uint32_t e = br.decode(litlen, LITLEN_PRIMARY);
        uint32_t kind = entry_kind(e);
        if (kind == KIND_SYMBOL) {
            // Two more literals fit in what is left of the buffer (3 x 15 bits).
            int more = 1;
            do {
                if (br.overrun()) return BlockEnd::Stop;
                output[out++] = uint8_t(entry_value(e));
                if (out >= limit) return BlockEnd::Stop;
                e = br.decode(litlen, LITLEN_PRIMARY);
                kind = entry_kind(e);
            } while (kind == KIND_SYMBOL && more-- > 0);
            if (kind == KIND_SYMBOL) {
                if (br.overrun()) return BlockEnd::Stop;
                output[out++] = uint8_t(entry_value(e));
                continue;
            }
            br.refill();
        }
        if (kind == KIND_END) return br.overrun() ? BlockEnd::Stop : BlockEnd::Next;
        if (kind != KIND_LENGTH) return BlockEnd::Stop;
        unsigned length = entry_value(e) + br.take(entry_extra(e));
        const uint32_t d = br.decode(dist, DIST_PRIMARY);
        if (entry_kind(d) != KIND_SYMBOL) return BlockEnd::Stop;
        const unsigned distance = entry_value(d) + br.take(entry_extra(d));
        if (br.overrun() || distance > out) return BlockEnd::Stop;
        if (length > limit - out) length = limit - out;
        copy_match(output, out, distance, length);
        out += length;
    }
}

BlockEnd decode_block(BitReader& reader, const uint32_t* litlen, const uint32_t* dist, uint8_t* output,
                      unsigned& position, unsigned limit)
{
    // Byte stores may alias anything: working on copies keeps the reader and
    // the position in registers.
    BitReader br = reader;
    unsigned out = position;
    const BlockEnd end = decode_symbols(br, litlen, dist, output, out, limit);
    reader = br;
    position = out;
    return end;
}

// A stored block: LEN bytes from the next byte boundary; NLEN is not examined.
BlockEnd copy_stored(BitReader& br, uint8_t* output, unsigned& out, unsigned limit)
{
    br.drop(br.count & 7);
    br.refill();
    const unsigned length = br.take(16);
    br.take(16);
    if (br.overrun()) return BlockEnd::Stop;
    // Hand the bytes still in the bit buffer back to the input.
    br.next -= (br.count >> 3) - br.phantom;
    br.buf = 0;
    br.count = 0;
    br.phantom = 0;
    const size_t available = size_t(br.end - br.next);
    size_t n = length;
    if (n > available) n = available;
    if (n > limit - out) n = limit - out;
    memcpy(output + out, br.next, n);
    br.next += n;
    out += unsigned(n);
    return n == length ? BlockEnd::Next : BlockEnd::Stop;
}

}  // namespace

void inflate_reset_pool()
{
    // Subtables are reached only through links in the primary slots: clearing
    // those leaves no path to anything stale.
    std::fill_n(g_litlen_table, 1 << LITLEN_PRIMARY, INVALID_ENTRY);
    std::fill_n(g_dist_table, 1 << DIST_PRIMARY, INVALID_ENTRY);
}

unsigned inflate_stream(const uint8_t* input, size_t input_size, uint8_t* output, unsigned start)
{
    const unsigned limit = g_inflate_limit;
    unsigned out = start;
    if (!input || !output || out >= limit) return out;
    if (!g_fixed_built) build_fixed_tables();
    BitReader br{input, input + input_size};
    for (;;) {
        if (out >= limit) return out;
        br.refill();
        const unsigned final_block = br.take(1);
        const unsigned type = br.take(2);
        if (br.overrun()) return out;
        BlockEnd end;
        if (type == 0) {
            end = copy_stored(br, output, out, limit);
        } else if (type == 1) {
            end = decode_block(br, g_fixed_litlen_table, g_fixed_dist_table, output, out, limit);
        } else if (type == 2) {
            if (!read_dynamic_tables(br)) return out;
            end = decode_block(br, g_litlen_table, g_dist_table, output, out, limit);
        } else {
            return out;
        }
        if (end == BlockEnd::Stop || final_block) return out;
    }
}

unsigned inflate_zlib_stream(const uint8_t* input, size_t input_size, uint8_t* output, unsigned start)
{
    if (!input || input_size < 2) return start;
    inflate_reset_pool();
    const unsigned out = inflate_stream(input + 2, input_size - 2, output, start);
    inflate_reset_pool();
    return out;
}
