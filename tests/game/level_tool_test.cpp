// The level writer and the maintainer's level_tool, end to end with the game's
// level reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/level_file.h"
#include "tests/game/game_test_support.h"
#include "tools/writers/level_writer.h"

namespace {

struct ToolRun {
    // Wait status from pclose, not a bare exit code; -1 when the pipe could not be opened, so 0
    // alone means success.
    int status;
    std::string output;  // stdout and stderr
};

class LevelToolTest : public GameTest {
protected:
    ScratchFolder folder;

    std::string path(const std::string& name) const { return folder.path() + "/" + name; }

    ToolRun tool(const std::string& arguments) const
    {
        const std::string command = std::string(LEVEL_TOOL_PATH) + " " + arguments + " 2>&1";
        ToolRun run{-1, ""};
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        char buffer[4096];
        // Appends just the bytes that were read, so the output can be compared byte for byte, and
        // drains the pipe before pclose waits.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
        run.status = pclose(pipe);
        return run;
    }
};

// Written in the very form that show prints, because the tests compare it unchanged with the
// output of show. The 40 bricks of row 119 fill the last row to its last column.
const char* const LAYOUT =
    "brick a 0 1\n"
    "brick b 1 3\n"
    "brick c 2 20000\n"
    "row 0 a.b\n"
    "row 5 ..c...a\n"
    "row 119 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
    "spawn 0.5 0.6 0 1 0\n"
    "spawn 0.25 1.5 -0.5 0.125 3\n"
    "boss 2\n";

// Type 1 is 3 x 1 cells, type 2 is 2 x 2.
const char* const BRIQUES =
    "DEFSPRITE\r\n{\r\n"
    "TEXTURE=\"briques.png\"\r\n"
    "BOX:0\r\n{\r\nDEF=(1,1),(17,17)\r\nCOLOR=(1,1,1,1)\r\n}\r\n"
    "BOX:1\r\n{\r\nDEF=(1,1),(49,17)\r\n}\r\n"
    "BOX:2\r\n{\r\nDEF=(1,1),(33,33)\r\n}\r\n"
    "}\r\n";

TEST_F(LevelToolTest, MakeThenShowGivesBackTheLayout)
{
    folder.write("level.txt", std::string("# a test level\n\n") + LAYOUT);
    ASSERT_EQ(tool("make " + path("level.txt") + " " + path("level.niv")).status, 0);
    const ToolRun shown = tool("show " + path("level.niv"));
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output, LAYOUT);

    // A legend in another form comes back in the normal one.
    folder.write("odd.txt", "brick Z 1 3 # wide\r\nrows 2-3 .Z\r\nbrick q 0 1\r\nrow 2 q\r\n");
    // Row 2 gets q in column 0 and keeps the Z that rows 2-3 put in column 1, hence ab. The
    // letters are given out afresh from a.
    ASSERT_EQ(tool("make " + path("odd.txt") + " " + path("odd.niv")).status, 0);
    EXPECT_EQ(tool("show " + path("odd.niv")).output, "brick a 0 1\nbrick b 1 3\nrow 2 ab\nrow 3 .b\n");
}

TEST_F(LevelToolTest, TheGameReadsTheToolsFileAndItsOwnSaveShowsTheSameLayout)
{
    // These sizes agree with BRIQUES, where 16 units make one cell: BOX:1 runs from 1 to 49, so it
    // is 48 / 16 = 3 cells wide.
    set_type_footprint(1, 3, 1);
    set_type_footprint(2, 2, 2);
    folder.write("level.txt", LAYOUT);
    folder.write("BRIQUES.TXT", BRIQUES);
    ASSERT_EQ(tool("make " + path("level.txt") + " " + path("level.niv")).status, 0);

    auto block = std::make_unique<LevelBlock>();
    ASSERT_TRUE(level_file_read(path("level.niv").c_str(), *block));
    // An id holds the brick type in its top byte and the brick's number below it, counted from 1
    // along the rows: a is 1, b is 2 and c is 3.
    EXPECT_EQ(cell_at(*block, 0, 0).id, 0x00000001u);
    for (int c = 2; c < 5; c++) EXPECT_EQ(cell_at(*block, c, 0).id, 0x01000002u);
    for (int c = 2; c < 4; c++)
        for (int r = 5; r < 7; r++) EXPECT_EQ(cell_at(*block, c, r).id, 0x02000003u);
    EXPECT_EQ(cell_at(*block, 6, 5).id, 0x00000004u);
    // Four bricks come before row 119, so its column c holds number 5 + c; the last, in column 39,
    // is 44.
    EXPECT_EQ(cell_at(*block, 39, 119).id, 44u);
    EXPECT_EQ(block->spawn_count, 2u);
    EXPECT_FLOAT_EQ(block->spawns[1].dx, -0.5f);
    EXPECT_EQ(block->spawns[1].type, 3);
    EXPECT_EQ(block->boss, 2u);

    // The game's save fills every footprint cell; show still gives the layout.
    ASSERT_EQ(level_file_write(path("saved.niv").c_str(), *block), 0);
    // Brick b now fills columns 2 to 4 in the file, yet row 0 must read a.b and not a.bbb.
    EXPECT_EQ(tool("show " + path("saved.niv")).output, LAYOUT);
    // The tool reads the same types from the description file.
    EXPECT_EQ(tool("show " + path("level.niv") + " --bricks " + path("BRIQUES.TXT")).output, LAYOUT);
}

TEST_F(LevelToolTest, ErrorsNameTheirLineAndWriteNoFile)
{
    struct Case {
        const char* layout;
        const char* message;
    };
    const Case cases[] = {
        {"brick a 0 1\nrow 3 a.x\n", "line 2: unknown character 'x'"},
        {"brick a 0 1\n\nrow 120 a\n", "line 3: row 120 outside 0..119"},
        {"brick a 0 1\nrows 5-130 a\n", "line 2: row 5-130 outside 0..119"},
        {"brick a 0 1\nrow 3 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", "line 2: more than 40 cells"},
        {"# legend\nbrick a 64 1\n", "line 2: brick type 64 outside 0..63"},
        {"brick a 0 40000\n", "line 1: hit value 40000 outside -32..32767"},
        {"spawn 0 0 0 1 0\nbogus 3\n", "line 2: unknown statement 'bogus'"},
    };
    for (const Case& c : cases) {
        folder.write("bad.txt", c.layout);
        const ToolRun run = tool("make " + path("bad.txt") + " " + path("bad.niv"));
        EXPECT_NE(run.status, 0) << c.layout;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The cases share one output path, so a file written by one would fail the later ones as
        // well.
        EXPECT_FALSE(std::filesystem::exists(path("bad.niv"))) << c.layout;
    }

    std::string spawns;
    for (int i = 0; i < 33; i++) spawns += "spawn 0.5 0.5 0 1 0\n";
    LevelWriter writer;
    std::string error;
    EXPECT_FALSE(writer.parse_layout(spawns, error));
    EXPECT_EQ(error, "line 33: more than 32 spawns");
    // The 32 good spawns before the error must not stay behind in the writer.
    EXPECT_EQ(writer.bytes(), LevelWriter().bytes());  // left as it was
}

}  // namespace
