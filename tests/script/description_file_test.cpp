// Description files: schema matching, value patterns, block edges and packed
// storage.
#include "script/description_file.h"
#include "script/script_limits.h"
#include "tests/script/script_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Destinations of the fixture schema.
struct Destinations {
    // Text fields must start null: the reader frees the old text when it sets a field again, so an
    // uninitialised pointer would be freed.
    char* texture[1] = {nullptr};
    char* texture2[1] = {nullptr};
    int32_t level[1] = {0};
    // Room for one record, kept as plain floats so that a test can check it by word number;
    // as_record gives the reader the type it expects.
    float zone[SCHEMA_RECORD_WORDS] = {};
    float colour[SCHEMA_RECORD_WORDS] = {};
    float position[4] = {};
    int32_t list[SCHEMA_INT_LIST_ROW] = {};
    // Four elements each, matching the count of 4 in the schema's BOX entry; the number after
    // "BOX:" picks the element.
    int32_t box_width[4] = {};
    int32_t box_wide[4] = {};
    char* box_name[4] = {};

    // The texts were allocated by the reader and belong to this struct, which must therefore not
    // be copied: two copies would free the same pointers.
    ~Destinations()
    {
        std::free(texture[0]);
        std::free(texture2[0]);
        for (char* name : box_name)
            std::free(name);
    }
};

// Changes the pointer's type and nothing else; the array behind it must have SCHEMA_RECORD_WORDS
// floats.
SpriteQuad* as_record(float* words)
{
    return reinterpret_cast<SpriteQuad*>(words);
}

// The entries point into *d, so it must outlive the schema. Their order is part of the tests:
// TEXTURE stands before TEXTURE2, which must still get its own line, and W before WIDE, which does
// not.
std::vector<SchemaEntry> fixture_schema(Destinations* d)
{
    return {
        {SchemaKind::Block, "FOND", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE", d->texture, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE2", d->texture2, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "NIVEAU", nullptr, d->level, nullptr, nullptr, 0},
        {SchemaKind::Rect, "ZONE", nullptr, nullptr, as_record(d->zone), nullptr, 0},
        {SchemaKind::Color, "COULEUR", nullptr, nullptr, as_record(d->colour), nullptr, 0},
        {SchemaKind::Vector4, "POS", nullptr, nullptr, nullptr, d->position, 0},
        {SchemaKind::IntList, "LISTE", nullptr, d->list, nullptr, nullptr, 0},
        {SchemaKind::SubBlock, "BOX", nullptr, nullptr, nullptr, nullptr, 4},
        {SchemaKind::Int, "W", nullptr, d->box_width, nullptr, nullptr, 0},
        {SchemaKind::Int, "WIDE", nullptr, d->box_wide, nullptr, nullptr, 0},
        {SchemaKind::String, "NAME", d->box_name, nullptr, nullptr, nullptr, 0},
        {SchemaKind::SubBlockEnd, "BOX", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "FOND", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
}

void read_text(const std::vector<SchemaEntry>& schema, const std::string& text)
{
    script_text_read(schema.data(), text.data(), static_cast<uint32_t>(text.size()));
}

// Besides the plain values, it covers an index (BOX:3), a missing index, which means element 0,
// and an index far outside the four elements, whose W=99 must not end up in the elements checked.
const char* const FIXTURE =
    "# data\n"
    "FOND\n{\n"
    "TEXTURE2=\"second.png\"\n"
    "TEXTURE = \"first.png\"   # comment\n"
    "NIVEAU = 12\n"
    "POS=(1,2.5,3,4)\n"
    "COULEUR=(0.5,0.25,1,1)\n"
    "LISTE=7,8,9\n"
    "BOX:3\n{\nW=5\nWIDE=6\nNAME=\"third\"\n}\n"
    "BOX\n{\nWIDE=4\n}\n"
    "BOX:9999\n{\nW=99\n}\n"
    "}\n";

// Shared by the tests that read FIXTURE from memory and from files. A failed ASSERT here leaves
// this function but not the test that called it.
void expect_fixture_values(const Destinations& d)
{
    ASSERT_NE(d.texture[0], nullptr);
    ASSERT_NE(d.texture2[0], nullptr);
    EXPECT_STREQ(d.texture[0], "first.png");
    EXPECT_STREQ(d.texture2[0], "second.png");
    EXPECT_EQ(d.level[0], 12);
    EXPECT_FLOAT_EQ(d.position[1], 2.5f);
    EXPECT_FLOAT_EQ(d.colour[1], 0.25f);
    EXPECT_EQ(d.list[0], 7);
    EXPECT_EQ(d.list[2], 9);
    // A list is closed with -1 after its last value.
    EXPECT_EQ(d.list[3], -1);
    // Sub-block fields are matched in schema order: "WIDE" lines start with "W".
    EXPECT_EQ(d.box_width[3], 6);
    // WIDE=6 was stored through the W entry, over the 5 of the line before it, so nothing reached
    // box_wide.
    EXPECT_EQ(d.box_wide[3], 0);
    EXPECT_STREQ(d.box_name[3], "third");
    EXPECT_EQ(d.box_width[0], 4);
    EXPECT_EQ(d.box_width[1], 0);
}

TEST(DescriptionFiles, FixtureFillsItsDestinations)
{
    Destinations d;
    read_text(fixture_schema(&d), crlf(FIXTURE));
    expect_fixture_values(d);
}

struct ValueCase {
    const char* line;
    // The expected values below are those after the read; 9 is what the destinations are filled
    // with first, so a 9 means the line left that place alone.
    int32_t level;
    float position0;
    int32_t list1;
    int32_t list2;
};

TEST(DescriptionFiles, ValuePatterns)
{
    // "POS=(1" stores its one number, whereas "LISTE=5" stores nothing. "LISTE=5,6" puts 6 at
    // index 1 and the closing -1 at index 2. A number too large for an int32_t ends at the largest
    // one.
    const ValueCase rows[] = {
        {"NIVEAU=-5", -5, 9, 9, 9},
        {"NIVEAU", 9, 9, 9, 9},                 // no '=': nothing
        {"POS = (1,2,3,4)", 9, 9, 9, 9},        // '(' must follow '=' at once
        {"POS=(1", 9, 1, 9, 9},                 // partial scan leaves the rest
        {"LISTE=5", 9, 9, 9, 9},                // a list needs a comma
        {"LISTE=5,6", 9, 9, 6, -1},
        {"NIVEAU=99999999999", INT32_MAX, 9, 9, 9},
    };
    for (const ValueCase& row : rows) {
        Destinations d;
        d.level[0] = 9;
        d.position[0] = d.position[1] = 9;
        for (int32_t& v : d.list)
            v = 9;
        read_text(fixture_schema(&d), crlf(std::string("FOND\n{\n") + row.line + "\n}\n"));
        EXPECT_EQ(d.level[0], row.level) << row.line;
        EXPECT_FLOAT_EQ(d.position[0], row.position0) << row.line;
        EXPECT_EQ(d.list[1], row.list1) << row.line;
        EXPECT_EQ(d.list[2], row.list2) << row.line;
    }
}

// Forty values are given: index 30 holds 31 and index 31 the closing -1, so the row takes 31
// values and the others are dropped.
TEST(DescriptionFiles, LongListsStayInsideTheirRow)
{
    Destinations d;
    std::string values = "1";
    for (int i = 2; i <= 40; i++)
        values += ',' + std::to_string(i);
    read_text(fixture_schema(&d), crlf("FOND\n{\nLISTE=" + values + "\n}\n"));
    EXPECT_EQ(d.list[30], 31);
    EXPECT_EQ(d.list[31], -1);
}

// The first corner is divided by the divisor, 10/2 and 20/2; the second has the origin taken off
// first, (110-10)/2 = 50 and (70-20)/2 = 25. With an unreadable value the corner counts as 0 and
// the same sums still run, giving (0-10)/2 = -5 and (0-20)/2 = -10.
TEST(DescriptionFiles, RectAppliesOriginAndDivisorEvenWhenUnread)
{
    g_schema_rect_origin_x = 10;
    g_schema_rect_origin_y = 20;
    g_schema_rect_divisor = 2.0f;
    Destinations d;
    read_text(fixture_schema(&d), crlf("FOND\n{\nZONE=(10,20),(110,70)\n}\n"));
    EXPECT_FLOAT_EQ(d.zone[4], 5.0f);
    EXPECT_FLOAT_EQ(d.zone[5], 10.0f);
    EXPECT_FLOAT_EQ(d.zone[6], 50.0f);
    EXPECT_FLOAT_EQ(d.zone[7], 25.0f);
    int32_t last = 0;
    // This word of the record holds an integer, so its bytes are copied out instead of being read
    // as a float.
    std::memcpy(&last, &d.zone[8], 4);
    EXPECT_EQ(last, 1);
    Destinations unread;
    read_text(fixture_schema(&unread), crlf("FOND\n{\nZONE=x\n}\n"));
    EXPECT_FLOAT_EQ(unread.zone[6], -5.0f);
    EXPECT_FLOAT_EQ(unread.zone[7], -10.0f);
    // The origin and divisor are globals, so they are put back to neutral values for the tests
    // that follow.
    g_schema_rect_origin_x = 0;
    g_schema_rect_origin_y = 0;
    g_schema_rect_divisor = 1.0f;
}

TEST(DescriptionFiles, BlockEdges)
{
    struct Row {
        const char* text;
        int32_t level;
    };
    const Row rows[] = {
        {"FOND\n{\nNIVEAU=1 # }\nNIVEAU=2\n}\n", 1},        // '}' in a comment ends the block
        {"FOND\n{\nNIVEAU=3 }\nNIVEAU=4\n", 3},             // the '}' line is still read
        {"FOND { NIVEAU=5 }\nNIVEAU=6\n}\n", 6},            // the '{' line is not examined
        {"FOND {\nTEXTURE=\"aBOXb\"\n{\nW=7\n}\nNIVEAU=8\n}\n", 8},
        {"#FOND\nFOND\n{\nNIVEAU=9\n}\n", 9},               // a comment token ending its line skips nothing more
        {"NIVEAU=10\nFOND", 0},                             // a keyword as last token is not acted on
    };
    for (const Row& row : rows) {
        Destinations d;
        read_text(fixture_schema(&d), crlf(row.text));
        EXPECT_EQ(d.level[0], row.level) << row.text;
    }
    Destinations trap;
    // Index 3 is the row whose TEXTURE value contains BOX; moving rows in the table means changing
    // it.
    read_text(fixture_schema(&trap), crlf(rows[3].text));
    EXPECT_EQ(trap.texture[0], nullptr);   // the line opened the sub-block instead
    EXPECT_EQ(trap.box_width[0], 7);

    Destinations lf_only;
    // Passed without crlf on purpose: lines ending in a bare line feed are not recognised and the
    // level stays 0, which is why the other texts are converted first.
    read_text(fixture_schema(&lf_only), "FOND\n{\nNIVEAU=7\n}\n");
    EXPECT_EQ(lf_only.level[0], 0);
}

TEST(DescriptionFiles, StringWithoutTwoQuotesStoresEmptyText)
{
    Destinations d;
    read_text(fixture_schema(&d), crlf("FOND\n{\nTEXTURE=\"open\n}\n"));
    // The field gets an allocated empty string, not null, when the closing quote is missing.
    ASSERT_NE(d.texture[0], nullptr);
    EXPECT_STREQ(d.texture[0], "");
}

// The text a field held is freed when the field is set again (a leak fails
// the test program under LeakSanitizer).
TEST(DescriptionFiles, TextFieldSetAgainKeepsTheLastText)
{
    // Sets the field twice within one read and once more in a second, so both ways of replacing a
    // text are covered.
    Destinations d;
    read_text(fixture_schema(&d), crlf("FOND\n{\nTEXTURE=\"one\"\nTEXTURE=\"two\"\n}\n"));
    read_text(fixture_schema(&d), crlf("FOND\n{\nTEXTURE=\"three\"\n}\n"));
    EXPECT_STREQ(d.texture[0], "three");
}

// ---- packed files --------------------------------------------------------

std::string raw_deflate(const std::string& text)
{
    z_stream z{};
    // Negative window bits make zlib write a bare deflate stream, without its header and checksum.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst case, so the single deflate call with Z_FINISH can complete;
    // the string is then cut to total_out.
    std::string out(deflateBound(&z, text.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Byte deltas at stride 2, then the even bytes followed by the odd ones.
std::string filter_one(const std::string& text)
{
    std::string delta = text;
    // Subtracts from the untouched text, not from delta, so the differences are those of the
    // original bytes. The bytes 1, 2, 4, 7 become 1, 2, 3, 5, and splitting them below gives 1, 3,
    // 2, 5.
    for (size_t i = delta.size(); i-- > 2;)
        delta[i] = static_cast<char>(delta[i] - text[i - 2]);
    std::string out = delta;
    // With an odd length the last byte belongs to no pair and stays at the end.
    size_t half = delta.size() / 2;
    for (size_t i = 0; i < half; i++) {
        out[i] = delta[2 * i];
        out[half + i] = delta[2 * i + 1];
    }
    return out;
}

// Least significant byte first, whatever the machine's own order: 258 gives 2, 1, 0, 0.
std::string u32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; i++)
        out[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// Builds a 12-byte header: the magic, the unpacked size and the packed size, four bytes each. The
// magic's fourth byte is the null that ends the three-letter literal.
std::string packed_file(const char* magic, const std::string& text, const std::string& packed)
{
    return std::string(magic, 4) + u32(static_cast<uint32_t>(text.size())) + u32(static_cast<uint32_t>(packed.size())) +
           packed;
}

std::string temp_path(const char* name)
{
    return ::testing::TempDir() + name;
}

void write_file(const char* name, const std::string& bytes)
{
    FILE* f = std::fopen(temp_path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The same text is stored plain, deflated, and filtered then deflated; the magic alone tells the
// last two apart.
TEST(DescriptionFiles, PlainAndPackedStorageReadAlike)
{
    std::string text = crlf(FIXTURE);
    write_file("fixture_plain.txt", text);
    write_file("fixture_zzz.txt", packed_file("zzz", text, raw_deflate(text)));
    write_file("fixture_zzw.txt", packed_file("zzw", text, raw_deflate(filter_one(text))));
    for (const char* path : {"fixture_plain.txt", "fixture_zzz.txt", "fixture_zzw.txt"}) {
        // Names the file in failures reported from inside expect_fixture_values.
        SCOPED_TRACE(path);
        Destinations d;
        script_file_read(fixture_schema(&d).data(), temp_path(path).c_str());
        expect_fixture_values(d);
    }
}

TEST(DescriptionFiles, DamagedOrMissingFilesLeaveDestinations)
{
    std::string text = crlf(FIXTURE);
    std::string packed = raw_deflate(text);
    write_file("fixture_empty.txt", packed_file("zzz", "", raw_deflate("")));
    // Keeps the 12-byte header intact and half of the packed bytes, so the sizes promise more than
    // the stream delivers.
    write_file("fixture_cut.txt", packed_file("zzz", text, packed).substr(0, 12 + packed.size() / 2));
    std::string huge = packed_file("zzz", text, packed);
    // Overwrites the unpacked size at offset 4 with the largest 32-bit value; the stream itself
    // stays valid, so the size alone must make the reader give up.
    huge.replace(4, 4, u32(0xffffffffu));
    write_file("fixture_huge.txt", huge);
    for (const char* path : {"fixture_empty.txt", "fixture_huge.txt", "no_such_file.txt"}) {
        Destinations d;
        // A value the fixture does not contain, so 77 afterwards shows that nothing was stored.
        d.level[0] = 77;
        script_file_read(fixture_schema(&d).data(), temp_path(path).c_str());
        EXPECT_EQ(d.level[0], 77) << path;
        EXPECT_EQ(d.texture[0], nullptr) << path;
    }
    // A cut stream reads as far as it goes.
    Destinations cut;
    script_file_read(fixture_schema(&cut).data(), temp_path("fixture_cut.txt").c_str());
    // The half stream ends before a width for box 3 can be read, so that element keeps its zero.
    EXPECT_EQ(cut.box_width[3], 0);
}

} // namespace
