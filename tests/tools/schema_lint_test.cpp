// The checker's schema mode: each report on a small fixture read against the
// game's own schema rows, a clean file giving none, and file names looked up
// under a game folder the way the game looks them up.
#include "tests/platform/win32/scratch_folder.h"
#include "tools/script_check/schema_kinds.h"
#include "tools/script_check/schema_lint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<SchemaReport> lint(const char* kind, const std::string& text, const SchemaFileProbe& probe = {})
{
    const SchemaFileKind* file_kind = schema_file_kind(kind);
    EXPECT_NE(file_kind, nullptr) << kind;
    return file_kind ? schema_lint(file_kind->schema(), text, probe) : std::vector<SchemaReport>{};
}

std::string listed(const std::vector<SchemaReport>& reports)
{
    std::string out;
    for (const SchemaReport& r : reports)
        out += std::to_string(r.line) + ": " + r.message + "\n";
    return out;
}

// A background set with one tile; {N} marks where a case puts its lines.
const char* const CLEAN_BACKGROUND =
    "# one tile\r\nFOND\r\n{\r\nNBRE=1\r\nTEXTURE:0\r\n{\r\nFICHIER=\"data/gfx/fonds/t.png\"\r\n}\r\n}\r\n";

const char* const CLEAN_PADDLE =
    "DEFSPRITE\r\n{\r\nTEXTURE=\"data/gfx/sprites/raquette.png\"\r\nBOX:13\r\n{\r\nDEF=(0,1),(96,25)\r\n"
    "COLOR=(1,1,1,1)\r\n}\r\n}\r\n";

TEST(SchemaLint, CleanFilesOfSeveralKindsGiveNoReport)
{
    EXPECT_EQ(listed(lint("background", CLEAN_BACKGROUND)), "");
    EXPECT_EQ(listed(lint("paddle", CLEAN_PADDLE)), "");
    // The code block is read past by the compiler: its lines are not fields
    // nor stray text, and a block after it is still checked.
    const std::string enemy =
        "BUIBUIDEF\r\n{\r\nVIE=1\r\nTIR=0\r\nTEXTURE=\"a\"\r\nFLIP=0\r\n}\r\nPROG\r\n{\r\nint n;\r\nvoid LOOP()\r\n{\r\n"
        "n = 1;\r\n}\r\n}\r\n";
    EXPECT_EQ(listed(lint("enemy", enemy)), "");
    EXPECT_EQ(listed(lint("enemy", enemy + "stray\r\n")), "16: stray text outside any block: \"stray\"\n");
}

struct Case {
    const char* kind;
    const char* text;
    int line;
    const char* message;  // a part of the report on that line
};

TEST(SchemaLint, EachFaultIsReportedWithItsLine)
{
    const Case cases[] = {
        {"background", "FOND\r\n{\nNBRE=1\r\n}\r\n", 2, "lone LF"},
        {"background", "FOND\r\n{\r\nNBRE=1\r}\r\n", 3, "lone CR"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nCOULEUR=3\r\n}\r\n", 4, "matches no field of block FOND"},
        {"background", "FOND\r\n{\r\nNBRES=1\r\n}\r\n", 3, "(the reader takes it for NBRE)"},
        {"background", "FOND\r\n{\r\nNBRE 1\r\n}\r\n", 3, "field NBRE has no '='"},
        {"background", "FOND\r\n{\r\nNBRE=1x\r\n}\r\n", 3, "does not read completely as an integer"},
        {"background", "FOND\r\n{\r\nNBRE=99999999999\r\n}\r\n", 3, "does not read completely as an integer"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nTEXTURE:0\r\n{\r\nFICHIER=data/t.png\r\n}\r\n}\r\n", 6,
         "as a text in double quotes"},
        {"paddle", "DEFSPRITE\r\n{\r\nBOX:0\r\n{\r\nDEF=(0,1),(96)\r\nCOLOR=(1,1,1,1)\r\n}\r\n}\r\n", 5,
         "as (x0,y0),(x1,y1)"},
        {"paddle", "DEFSPRITE\r\n{\r\nBOX:0\r\n{\r\nDEF=(0,1),(9,6)\r\nCOLOR= (1,1,1,1)\r\n}\r\n}\r\n", 6,
         "as (r,g,b,a)"},
        {"paddle", "DEFSPRITE\r\n{\r\nTEXTURE=\"data/BOX.png\"\r\n}\r\n", 3, "holds the sub-block keyword BOX"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nTEXTURE:16\r\n{\r\n}\r\n}\r\n", 4, "past its capacity of 16"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nTEXTURE:-1\r\n{\r\n}\r\n}\r\n", 4, "past its capacity of 16"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nTEXTURE:0 {\r\n}\r\n}\r\n", 4, "but is not TEXTURE or TEXTURE:N alone"},
        {"background", "FOND\r\nNBRE=1\r\n}\r\n", 1, "block FOND has no '{'"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\n", 1, "block FOND has no '}'"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\nTEXTURE:0\r\n{\r\n", 4, "sub-block TEXTURE:0 has no '}'"},
        {"background", "FOND\r\n{\r\nNBRE=1 # done }\r\nTEXTURE:0\r\n", 3, "a '}' inside a comment ends block FOND"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\n} FOND\r\n", 4, "text after '}' is not read"},
        {"background", "FOND\r\n{\r\n}\r\n", 1, "block FOND does not set NBRE"},
        {"background", "FOND\r\n{\r\nNBRE=1\r\n}\r\nFOND2\r\n", 5, "stray text outside any block: \"FOND2\""},
        {"background", "", 0, "block FOND is missing"},
        {"enemy", "BUIBUIDEF\r\n{\r\nVIE=1\r\nTIR=0\r\nFLIP=0\r\n}\r\n", 0, "code block PROG is missing"},
    };
    for (const Case& c : cases) {
        const std::vector<SchemaReport> reports = lint(c.kind, c.text);
        bool found = false;
        for (const SchemaReport& r : reports)
            found = found || (r.line == c.line && r.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << c.text << "\nexpected line " << c.line << ": " << c.message << "\ngot:\n"
                           << listed(reports);
    }
}

TEST(SchemaLint, ValuesReadCompletelyByTheirKind)
{
    // Kinds no file of the game uses, in a table of this test's own.
    const SchemaEntry schema[] = {
        {SchemaKind::Block, "T", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::IntList, "LIST", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Vector4, "VEC", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Rect, "RECT", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "T", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    const struct {
        const char* line;
        bool complete;
    } cases[] = {
        {"LIST=1,2,3", true},      {"LIST= 1 , -2", true}, {"LIST=5", false},       {"LIST=1,,2", false},
        {"LIST=1,2,", false},      {"VEC=(1,2,3,4)", true}, {"VEC=(1,2,3)", false}, {"VEC=(1,2,3,4)x", false},
        {"RECT=(1.5,2),(3,4)", true}, {"RECT=(nan,2),(3,4)", false}, {"RECT=(1,2)", false},
    };
    const std::string fields = "LIST=1,2\r\nVEC=(0,0,0,0)\r\nRECT=(0,0),(1,1)\r\n";
    for (const auto& c : cases) {
        const std::string text = "T\r\n{\r\n" + fields + c.line + "\r\n}\r\n";
        const std::string reports = listed(schema_lint(schema, text, {}));
        EXPECT_EQ(reports.empty(), c.complete) << c.line << "\n" << reports;
    }
    std::string long_list = "LIST=0";
    for (int i = 1; i < 32; i++)
        long_list += ',' + std::to_string(i);
    EXPECT_NE(listed(schema_lint(schema, "T\r\n{\r\n" + fields + long_list + "\r\n}\r\n", {})), "");
}

TEST(SchemaLint, EveryKindNamesAGameSchemaWithABlock)
{
    for (size_t k = 0; k < SCHEMA_FILE_KIND_COUNT; k++) {
        const std::vector<SchemaReport> reports = schema_lint(SCHEMA_FILE_KINDS[k].schema(), "", {});
        ASSERT_FALSE(reports.empty()) << SCHEMA_FILE_KINDS[k].name;
        EXPECT_NE(reports[0].message.find("is missing"), std::string::npos) << SCHEMA_FILE_KINDS[k].name;
    }
    EXPECT_EQ(schema_file_kind("nothing"), nullptr);
}

class SchemaLintFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.write("data/Gfx/Tile.PNG", "x");
        folder_.write("data/Gfx/shape.jp2", "x");
        folder_.write("data/m.3d", "x");
    }
    ScratchFolder folder_;
};

TEST_F(SchemaLintFolder, NamesAreLookedUpTheGameWay)
{
    const std::string root = folder_.path();
    EXPECT_TRUE(schema_file_exists_under(root, "data\\gfx\\tile.png"));
    EXPECT_TRUE(schema_file_exists_under(root, "DATA/GFX/TILE.png"));
    // The picture loader tries .png, .jp2 and .j2k whatever the name's own.
    EXPECT_TRUE(schema_file_exists_under(root, "data/gfx/shape.png"));
    EXPECT_TRUE(schema_file_exists_under(root, "data/gfx/tile.jpg"));
    EXPECT_TRUE(schema_file_exists_under(root, "data/M.3D"));
    EXPECT_FALSE(schema_file_exists_under(root, "data/gfx/other.png"));
    EXPECT_FALSE(schema_file_exists_under(root, "data/m2.3d"));
    EXPECT_FALSE(schema_file_exists_under(root, "data/gfx/tile.3d"));
}

TEST_F(SchemaLintFolder, AMissingNamedFileIsReported)
{
    const std::string root = folder_.path();
    const SchemaFileProbe probe = [&root](const std::string& name) { return schema_file_exists_under(root, name); };
    const std::string set = "FOND\r\n{\r\nNBRE=2\r\nTEXTURE:0\r\n{\r\nFICHIER=\"data\\gfx\\tile.png\"\r\n}\r\n"
                            "TEXTURE:1\r\n{\r\nFICHIER=\"data/gfx/gone.png\"\r\n}\r\n}\r\n";
    EXPECT_EQ(listed(lint("background", set, probe)),
              "10: the file named by FICHIER does not exist: \"data/gfx/gone.png\"\n");
    // A name without a known extension is a prefix, never looked up.
    const std::string paddle = "DEFSPRITE\r\n{\r\nTEXTURE=\"data/gfx/sheet\"\r\n}\r\n";
    EXPECT_EQ(listed(lint("paddle", paddle, probe)), "");
}

}  // namespace
