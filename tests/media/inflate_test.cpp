#include "media/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/media/deflate_bits.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes deflate_raw(const Bytes& data, int level, int strategy)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = unsigned(data.size());
    z.next_out = out.data();
    z.avail_out = unsigned(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes random_bytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(rng());
    return b;
}

Bytes text_bytes(size_t n)
{
    static const char* words[] = {"brick ", "paddle ", "ball ", "enemy ", "boss ", "level\n", "capsule ", "the "};
    std::mt19937 rng(7);
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % 8];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

// Bytes with a geometric distribution: the rare ones get the longest codes
// deflate allows (15 bits), several in a row.
Bytes skewed_bytes(size_t n)
{
    std::mt19937 rng(4);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(std::countr_zero(uint32_t(rng()) | 0x80000000u) * 7);
    return b;
}

// Data with a repeat exactly 32768 bytes back and long runs of one byte.
Bytes far_repeat_bytes()
{
    Bytes b = random_bytes(32768, 3);
    Bytes copy = b;
    b.insert(b.end(), copy.begin(), copy.begin() + 1000);
    b.insert(b.end(), 5000, 'z');
    return b;
}

// Decodes into an exact-size buffer so that any overrun is caught.
unsigned decode(const Bytes& stream, Bytes& out, unsigned limit, unsigned start = 0)
{
    Bytes input(stream);  // exact size: no slack behind the stream
    g_inflate_limit = limit;
    inflate_reset_pool();
    const unsigned n = inflate_stream(input.data(), input.size(), out.data(), start);
    inflate_reset_pool();
    return n;
}

TEST(Inflate, DecodesEveryZlibLevelAndStrategyByteExact)
{
    const std::vector<Bytes> corpora = {random_bytes(70000, 1), text_bytes(120000), far_repeat_bytes(), skewed_bytes(200000),
                                        Bytes{}};
    const int levels[] = {0, 1, 6, 9};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (size_t c = 0; c < corpora.size(); c++) {
        for (int level : levels) {
            for (int strategy : strategies) {
                const Bytes& data = corpora[c];
                const Bytes stream = deflate_raw(data, level, strategy);
                Bytes out(data.size());
                const unsigned n = decode(stream, out, unsigned(data.size()));
                ASSERT_EQ(n, data.size()) << "corpus " << c << " level " << level << " strategy " << strategy;
                ASSERT_TRUE(out == data) << "corpus " << c << " level " << level << " strategy " << strategy;
            }
        }
    }
}

TEST(Inflate, ZlibStreamSkipsItsTwoHeaderBytesWhateverTheyHold)
{
    const Bytes data = text_bytes(5000);
    uLongf packed_size = compressBound(data.size());
    Bytes packed(packed_size);
    ASSERT_EQ(compress2(packed.data(), &packed_size, data.data(), data.size(), 9), Z_OK);
    packed.resize(packed_size);
    Bytes out(data.size());
    g_inflate_limit = unsigned(data.size());
    EXPECT_EQ(inflate_zlib_stream(packed.data(), packed.size(), out.data(), 0), data.size());
    EXPECT_TRUE(out == data);

    Bytes odd_header = deflate_raw(data, 6, Z_DEFAULT_STRATEGY);
    odd_header.insert(odd_header.begin(), {0xFF, 0x00});
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(inflate_zlib_stream(odd_header.data(), odd_header.size(), out.data(), 0), data.size());
    EXPECT_TRUE(out == data);
}

TEST(Inflate, WritesFromTheStartPositionAndKeepsTheBytesBefore)
{
    const Bytes data = text_bytes(300);
    const Bytes stream = deflate_raw(data, 9, Z_DEFAULT_STRATEGY);
    Bytes out(310, 0xAA);
    EXPECT_EQ(decode(stream, out, 310, 10), 310u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + 10));
    EXPECT_EQ(out[9], 0xAA);
}

TEST(Inflate, StopsExactlyAtTheOutputLimit)
{
    const Bytes data = text_bytes(4000);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_HUFFMAN_ONLY}) {
        for (unsigned limit : {1u, 7u, 1000u, 3999u}) {
            Bytes out(4000, 0xEE);
            EXPECT_EQ(decode(deflate_raw(data, 9, strategy), out, limit), limit);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + limit, data.begin()));
            EXPECT_EQ(out[limit], 0xEE) << "wrote past limit " << limit;
        }
    }
}

// A literal then a match of distance 1 and length 10 (symbol 264).
Bytes literal_and_run()
{
    DeflateBits w;
    w.header(true, 1);
    w.fixed_symbol('q');
    w.fixed_symbol(264);
    w.fixed_distance(0);
    w.fixed_symbol(256);
    return w.bytes;
}

TEST(Inflate, MatchOfDistanceOneRepeatsTheLastByteAndIsCutAtTheLimit)
{
    Bytes out(11, 0);
    EXPECT_EQ(decode(literal_and_run(), out, 11), 11u);
    EXPECT_EQ(out, Bytes(11, 'q'));

    Bytes cut(11, 0);
    EXPECT_EQ(decode(literal_and_run(), cut, 6), 6u);
    EXPECT_EQ(Bytes(cut.begin(), cut.begin() + 6), Bytes(6, 'q'));
    EXPECT_EQ(cut[6], 0);
}

TEST(Inflate, EmptyStoredBlockIsPassedAndTheNextBlockDecoded)
{
    DeflateBits w;
    w.header(false, 0);
    w.align();
    w.put(0, 16);
    w.put(0xFFFF, 16);
    w.header(true, 0);
    w.align();
    w.put(3, 16);
    w.put(0xFFFC, 16);
    for (char c : std::string("abc")) w.put(uint8_t(c), 8);
    Bytes out(3);
    EXPECT_EQ(decode(w.bytes, out, 3), 3u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abc");
}

struct MalformedCase {
    const char* name;
    Bytes stream;
    unsigned expected;
};

std::vector<MalformedCase> malformed_cases()
{
    std::vector<MalformedCase> cases;
    {
        DeflateBits w;  // block type 3
        w.header(true, 3);
        w.put(0xFFFFFF, 24);
        cases.push_back({"block type 3", w.bytes, 0});
    }
    {
        DeflateBits w;  // a literal then a match reaching two bytes back
        w.header(true, 1);
        w.fixed_symbol('x');
        w.fixed_symbol(257);
        w.fixed_distance(1);
        w.fixed_symbol(256);
        cases.push_back({"distance before the start", w.bytes, 1});
    }
    {
        DeflateBits w;  // literal/length code 286
        w.header(true, 1);
        w.fixed_symbol('x');
        w.fixed_symbol(286);
        cases.push_back({"code 286", w.bytes, 1});
    }
    {
        DeflateBits w;  // distance code 30
        w.header(true, 1);
        w.fixed_symbol('x');
        w.fixed_symbol(257);
        w.fixed_distance(30);
        cases.push_back({"distance code 30", w.bytes, 1});
    }
    {
        // Dynamic block whose first code length is a repeat (16): code-length
        // codes 16 -> "0", 18 -> "1".
        DeflateBits w;
        w.header(true, 2);
        w.put(0, 5);
        w.put(0, 5);
        w.put(0, 4);
        for (unsigned len : {1u, 0u, 1u, 0u}) w.put(len, 3);
        w.put(0, 1);
        w.put(0, 2);
        cases.push_back({"repeat as first length", w.bytes, 0});
    }
    {
        DeflateBits w;  // non-final stored block longer than the input
        w.header(false, 0);
        w.align();
        w.put(100, 16);
        w.put(0, 16);
        w.put('a', 8);
        w.put('b', 8);
        cases.push_back({"stored block cut short", w.bytes, 2});
    }
    {
        DeflateBits w;  // non-final fixed block that simply ends
        w.header(false, 1);
        w.fixed_symbol('x');
        w.fixed_symbol(256);
        cases.push_back({"no final block", w.bytes, 1});
    }
    cases.push_back({"empty input", Bytes{}, 0});
    return cases;
}

TEST(Inflate, MalformedStreamsEndAtThePositionReached)
{
    for (const MalformedCase& c : malformed_cases()) {
        Bytes out(64, 0);
        EXPECT_EQ(decode(c.stream, out, 64), c.expected) << c.name;
    }
}

TEST(Inflate, TruncatedStreamsDecodeAPrefixOfTheData)
{
    const Bytes data = text_bytes(3000);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
        const Bytes stream = deflate_raw(data, 9, strategy);
        for (size_t cut = 0; cut < stream.size(); cut++) {
            Bytes out(data.size(), 0);
            const unsigned n = decode(Bytes(stream.begin(), stream.begin() + cut), out, unsigned(data.size()));
            ASSERT_LE(n, data.size()) << "cut " << cut;
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + n, data.begin())) << "cut " << cut;
        }
    }
}

TEST(Inflate, RandomAndFlippedInputsStayInBounds)
{
    std::mt19937 rng(11);
    const Bytes good = deflate_raw(text_bytes(2000), 9, Z_DEFAULT_STRATEGY);
    for (int round = 0; round < 3000; round++) {
        Bytes input;
        if (round % 2) {
            input = random_bytes(1 + rng() % 200, unsigned(round));
        } else {
            input = good;
            for (int k = 0; k < 3; k++) input[rng() % input.size()] ^= uint8_t(1u << (rng() % 8));
        }
        Bytes out(2000);
        ASSERT_LE(decode(input, out, 2000), 2000u);
    }
}

}  // namespace
