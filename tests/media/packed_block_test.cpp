/*
 * Checks the unpacking of deflated blocks and of the packed text files built on them. Stored
 * blocks written by hand feed packed_block_unpack known bytes, so the filter results can be
 * followed on paper. For texts, deflate_raw and filter1_encode act as the writing side, and
 * packed_text puts a header in front of their output. Damaged input must end in null or in
 * zero-filled bytes, and the buffers handed back are released with free.
 */
#include "media/packed_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One final stored block: the simplest raw deflate stream of some bytes.
Bytes stored_stream(const Bytes& data)
{
    // The first byte marks a final block of the stored kind. Then come the length and its
    // complement, both little-endian: three bytes of data give 01 03 00 FC FF. The length has 16
    // bits, so data must stay below 65536 bytes.
    const uint8_t head[] = {1, uint8_t(data.size()), uint8_t(data.size() >> 8), uint8_t(~data.size()),
                            uint8_t(~data.size() >> 8)};
    Bytes s(sizeof head + data.size());
    // The inner copy returns the place just after the head, where the data goes.
    std::copy(data.begin(), data.end(), std::copy(head, head + sizeof head, s.begin()));
    return s;
}

Bytes deflate_raw(const Bytes& data)
{
    z_stream z{};
    // Negative window bits make zlib write a raw stream, without its own header and checksum.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The room given covers the worst case, so a single deflate call with Z_FINISH can complete
    // the stream.
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = unsigned(data.size());
    z.next_out = out.data();
    z.avail_out = unsigned(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes unpack(int filter, const Bytes& inflated)
{
    const Bytes stream = stored_stream(inflated);
    PackedBlock block{filter, int(stream.size()), unsigned(inflated.size()), stream.data()};
    uint8_t* out = packed_block_unpack(block);
    // Null turns into an empty result, which would look like an empty block. The test of refusals
    // therefore calls packed_block_unpack itself.
    if (!out) return {};
    Bytes r(out, out + inflated.size());
    free(out);
    return r;
}

TEST(PackedBlock, FiltersUndoTheirDeltas)
{
    // Filter 0 copies. Filter 2 adds the byte before, modulo 256: 255 + 2 gives 1. Filter 3 adds
    // the byte four back and filter 4 the byte three back, so the bytes before that distance stay
    // as they are. Filter 1 first interleaves the two halves, then adds the byte two back: {1, 2,
    // 3, 4, 5} becomes 1, 3, 2, 4, 5 and then 1, 3, 3, 7, 8.
    const uint8_t a = 10, b = 20, c = 30, d = 250;
    struct Case {
        int filter;
        Bytes in, out;
    } cases[] = {
        {0, {5, 6, 7}, {5, 6, 7}},
        {2, {1, 1, 1}, {1, 2, 3}},
        {2, {255, 2}, {255, 1}},
        {1, {a, b, c, d}, {a, c, uint8_t(b + a), uint8_t(d + c)}},
        {1, {1, 2, 3, 4, 5}, {1, 3, 3, 7, 8}},  // odd last byte kept in place, then summed
        {3, {1, 2, 3}, {1, 2, 3}},
        {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 6, 8}},
        {4, {1, 2, 3, 4, 5}, {1, 2, 3, 5, 7}},
        {4, {9, 9}, {9, 9}},
    };
    for (const Case& k : cases) EXPECT_EQ(unpack(k.filter, k.in), k.out) << "filter " << k.filter;
}

TEST(PackedBlock, RefusesEmptyUnknownAndUnreachableBlocks)
{
    // Refused in turn are an unpacked size of zero, a packed size of zero, an unknown filter, and
    // a size of almost 4 GB claimed for a stream of 8 bytes.
    const Bytes stream = stored_stream({1, 2, 3});
    const PackedBlock refused[] = {
        {0, int(stream.size()), 0, stream.data()},
        {0, 0, 3, stream.data()},
        {5, int(stream.size()), 3, stream.data()},
        {0, int(stream.size()), 0xFFFFFFF0u, stream.data()},
    };
    for (const PackedBlock& block : refused) EXPECT_EQ(packed_block_unpack(block), nullptr);
}

TEST(PackedBlock, BytesAShortStreamDidNotProduceAreZero)
{
    const Bytes stream = stored_stream({7, 7});
    // The block claims 6 bytes while the stream holds 2. This is not refused: the other 4 must
    // read as zero, not as leftover memory.
    PackedBlock block{0, int(stream.size()), 6, stream.data()};
    uint8_t* out = packed_block_unpack(block);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{7, 7, 0, 0, 0, 0}));
    free(out);
}

// The writer's side of the "zzw" rule: deltas at stride 2, then the even
// bytes followed by the odd ones.
Bytes filter1_encode(const Bytes& r)
{
    const size_t n = r.size();
    Bytes e(n), t(n);
    // Differences are taken from the original bytes r, not from e, so that summing restores them.
    // {1, 3, 3, 7, 8} gives 1, 3, 2, 4, 5, and the split below makes that {1, 2, 3, 4, 5}.
    for (size_t i = 0; i < n; i++) e[i] = uint8_t(i < 2 ? r[i] : r[i] - r[i - 2]);
    for (size_t i = 0; i < n / 2; i++) {
        t[i] = e[2 * i];
        t[n / 2 + i] = e[2 * i + 1];
    }
    // With an odd length the last byte belongs to neither half and stays at the end, where the
    // unpacker expects it.
    if (n & 1) t[n - 1] = e[n - 1];
    return t;
}

Bytes packed_text(const char* magic, const std::string& text, bool filtered)
{
    Bytes plain(text.begin(), text.end());
    const Bytes body = deflate_raw(filtered ? filter1_encode(plain) : plain);
    // The magic is four bytes with its zero included, so it is copied by count and not as a
    // string.
    Bytes file(magic, magic + 4);
    // The header is 12 bytes: the magic, then the unpacked and the packed size, both
    // little-endian.
    for (uint32_t v : {uint32_t(text.size()), uint32_t(body.size())})
        for (int k = 0; k < 4; k++) file.push_back(uint8_t(v >> (8 * k)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::string unpack_text(const Bytes& file)
{
    size_t n = 0;
    char* text = packed_text_unpack(file.data(), file.size(), &n);
    if (!text) return "<null>";
    std::string s(text, n);
    // The text must have a zero after its n bytes, so that it can also be used as a C string.
    EXPECT_EQ(text[n], 0);
    free(text);
    return s;
}

TEST(PackedText, ZzzAndZzwBodiesUnpack)
{
    const std::string text = "ENNEMI 1\nVITESSE 3\nSCRIPT {\n  x = x + 1;\n}\n\n";  // even length
    // An even length here makes the text with "!" added odd, so both paths of the filter run.
    ASSERT_EQ(text.size() % 2, 0u);
    EXPECT_EQ(unpack_text(packed_text("zzz\0", text, false)), text);
    EXPECT_EQ(unpack_text(packed_text("zzw\0", text, true)), text);
    const std::string odd = text + "!";
    EXPECT_EQ(unpack_text(packed_text("zzw\0", odd, true)), odd);
}

TEST(PackedText, OnlyTheTwoMagicsArePacked)
{
    // The fourth byte decides: "zzzz" is plain text, and so are three letters without the zero.
    // The four magic bytes alone already count as packed.
    const struct {
        Bytes bytes;
        int packed;
    } cases[] = {
        {{'z', 'z', 'z', 0, 1}, 1},
        {{'z', 'z', 'w', 0}, 1},
        {{'z', 'z', 'z', 'z', 1}, 0},
        {{'z', 'z', 'z'}, 0},
        {{'Z', 'Z', 'Z', 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(packed_text_is_packed(c.bytes.data(), c.bytes.size()), c.packed);
}

TEST(PackedText, DamagedHeadersAndBodiesGiveNoOverrun)
{
    const std::string text(400, 'a');
    Bytes good = packed_text("zzz\0", text, false);
    EXPECT_EQ(unpack_text(Bytes(good.begin(), good.begin() + 8)), "<null>");  // header cut
    Bytes huge = good;
    // Byte 7 is the top byte of the unpacked size, so 400 becomes 0x7F000190, about 2 GB.
    huge[7] = 0x7F;  // unpacked size far beyond what the body can give
    EXPECT_EQ(unpack_text(huge), "<null>");
    // Body cut short: the text keeps its size, the missing bytes are zero.
    const std::string cut = unpack_text(Bytes(good.begin(), good.end() - 2));
    ASSERT_EQ(cut.size(), text.size());
    // The first byte that is not 'a' must be a zero. If no byte is missing, both searches find
    // nothing and still agree.
    EXPECT_EQ(cut.find_first_not_of('a'), cut.find('\0'));
}

TEST(PackedText, LoadReadsPlainAndPackedFiles)
{
    const std::string text = "plain words\n";
    const Bytes packed = packed_text("zzz\0", text, false);
    const std::string packed_path = testing::TempDir() + "packed_text.txt";
    const std::string plain_path = testing::TempDir() + "plain_text.txt";
    FILE* f = fopen(packed_path.c_str(), "wb");
    fwrite(packed.data(), 1, packed.size(), f);
    fclose(f);
    f = fopen(plain_path.c_str(), "wb");
    // Starts with three z's but has no zero after them, so it must be loaded as it stands.
    fputs("zzzz is plain", f);
    fclose(f);
    for (const auto& [path, expected] : {std::pair{packed_path, text}, std::pair{plain_path, std::string("zzzz is plain")}}) {
        size_t n = 0;
        std::string fault;
        char* loaded = packed_text_load(path.c_str(), &n, &fault);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(std::string(loaded, n), expected);
        EXPECT_EQ(fault, "") << path;
        free(loaded);
    }
    // Both the size and the fault text may be left out by the caller.
    EXPECT_EQ(packed_text_load((testing::TempDir() + "no_such_file.txt").c_str(), nullptr), nullptr);
    // What keeps a file from giving its text is said.
    const std::string damaged_path = testing::TempDir() + "damaged_packed_text.txt";
    f = fopen(damaged_path.c_str(), "wb");
    fwrite("zzz\0abc", 1, 7, f);  // a packed text's mark and no more of its header
    fclose(f);
    for (const auto& [path, said] : {std::pair{damaged_path, "a packed text whose header or data is damaged"},
                                     std::pair{testing::TempDir() + "no_such_file.txt", "missing"}}) {
        std::string fault;
        EXPECT_EQ(packed_text_load(path.c_str(), nullptr, &fault), nullptr) << path;
        EXPECT_EQ(fault, said) << path;
    }
}

}  // namespace
