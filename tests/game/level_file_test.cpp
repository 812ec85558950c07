/*
 * Checks the reading, writing and folder listing of level files against real files in a scratch
 * folder and against bytes held in memory. Most tests build a level with a LevelWriter, pass it to
 * the reader as bytes or as a file, and look at the cells, spawns and boss that land in a shared
 * LevelBlock. The save tests go the other way: they compare the returned error number, the exact
 * text on standard error and what is left on disk. Faults that a disk rarely shows, such as an
 * interrupted read, a full disk or a rename race, come from a hook on system calls. The brick type
 * table and the folder settings are globals, so a test sets the ones it relies on before it reads
 * or lists.
 */
#include "game/level_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/brick_grid.h"
#include "game/front_end_values.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"
#include "tests/game/game_test_support.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/win32/system_call_hook.h"
#include "tools/writers/level_writer.h"

namespace {

// GoogleTest builds a new fixture object for each test, so a folder's files and the block's
// contents do not pass from one test to the next.
class LevelFileTest : public GameTest {
protected:
    ScratchFolder folder;
    std::unique_ptr<LevelBlock> block = std::make_unique<LevelBlock>();

    std::string path(const char* name) const { return folder.path() + "/" + name; }

    // Takes the in-memory route into the reader, with no file involved, and hands back the
    // reader's own verdict. The block keeps what earlier calls left in it, which the tests on
    // refused input rely on.
    bool read(const LevelWriter& writer, BrickTypeCells* dropped = nullptr)
    {
        const std::vector<uint8_t> bytes = writer.bytes();
        return level_block_read_memory(bytes.data(), bytes.size(), *block, dropped);
    }
};

TEST(BrickFootprintTest, AtlasRectanglesGiveTheirCells)
{
    struct Case {
        float dx, dy;
        int columns, rows;
    };
    // The first row works out as 0.25 / 0.0627 = 3.987, which is cut to 3 and not rounded to 4.
    // Zero and NaN sides must still give one cell, since a footprint of zero cells would make a
    // brick that fills nothing.
    const Case cases[] = {
        {0.25f, 0.0627f, 3, 1},   // 3.99 truncated
        {0.25f, 0.125f, 4, 2},    //
        {0.0627f, 0.0627f, 1, 1}, //
        {0.0627f, 0.25f, 1, 3},   //
        {0.03f, 0.25f, 1, 8},     // short side under 1/32: one column, then 0.25 / 0.03
        {0.0f, 0.0f, 1, 1},       // no division by zero
        {0.25f, 0.0f, 1, 1},      //
        {NAN, 0.1f, 1, 1},        //
    };
    for (const Case& c : cases) {
        const BrickFootprint f = brick_footprint_of_rect(c.dx, c.dy);
        EXPECT_EQ(f.columns, c.columns) << c.dx << " x " << c.dy;
        EXPECT_EQ(f.rows, c.rows) << c.dx << " x " << c.dy;
    }
    // Type numbers on either side of the range 0 to 63 must give a footprint of one cell and not
    // index outside the type table.
    EXPECT_EQ(brick_footprint(200).columns, 1);
    EXPECT_EQ(brick_footprint(-1).rows, 1);
}

TEST_F(LevelFileTest, WriterPutsCellsSpawnsAndBossAtTheirOffsets)
{
    LevelWriter writer;
    writer.brick(5, 100, 0, 1);
    writer.spawn(0.5f, 0.25f, -1.0f, 2.0f, 7);
    writer.spawn(0.75f, 1.5f, 0.0f, -3.0f, 31);
    writer.boss(3);
    const std::vector<uint8_t> bytes = writer.bytes();
    // The size is 40 columns of 120 rows at 8 bytes (38,400), then 32 spawn records of 20 bytes
    // (640), then the spawn count and the boss at 4 bytes each: 39,048.
    ASSERT_EQ(bytes.size(), 39048u);
    // The id comes first, low byte first: type 0 in the top byte and serial 1 in the other three.
    // Then come the hits, here 1, and the reserved word.
    const uint8_t brick[8] = {0x01, 0, 0, 0, 0x01, 0, 0, 0};
    const uint8_t empty[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // Cells are stored column by column, so column 5, row 100 is cell 5 x 120 + 100 = 700 and
    // starts at byte 700 x 8 = 5600. Checking the other cells too shows that one brick touches
    // nothing else.
    for (size_t offset = 0; offset < 38400; offset += 8) {
        const uint8_t* expected = offset == 5600 ? brick : empty;
        ASSERT_EQ(std::memcmp(bytes.data() + offset, expected, 8), 0) << "offset " << offset;
    }
    float second_x;
    // The second spawn starts 20 bytes after the first. Copying the four bytes out avoids reading
    // a float through a pointer to bytes.
    std::memcpy(&second_x, bytes.data() + 38400 + 20, 4);
    EXPECT_FLOAT_EQ(second_x, 0.75f);
    // The type follows the four floats of its record, hence the 16. Comparing one byte is enough
    // here because the value is stored low byte first and is below 256.
    EXPECT_EQ(bytes[38400 + 20 + 16], 31);
    EXPECT_EQ(bytes[39040], 2);
    EXPECT_EQ(bytes[39044], 3);

    // The game's records meet the same bytes.
    ASSERT_TRUE(read(writer));
    EXPECT_EQ(cell_at(*block, 5, 100).id, 0x00000001u);
    const EnemySpawn& spawn = block->spawns[0];
    EXPECT_FLOAT_EQ(spawn.x, 0.5f);
    EXPECT_FLOAT_EQ(spawn.y, 0.25f);
    EXPECT_FLOAT_EQ(spawn.dx, -1.0f);
    EXPECT_FLOAT_EQ(spawn.dy, 2.0f);
    EXPECT_EQ(spawn.type, 7);
    EXPECT_FLOAT_EQ(block->spawns[1].y, 1.5f);
    EXPECT_FLOAT_EQ(block->spawns[1].dy, -3.0f);
    EXPECT_EQ(block->spawns[1].type, 31);
    EXPECT_EQ(block->spawn_count, 2u);
    EXPECT_EQ(block->boss, 3u);
}

TEST_F(LevelFileTest, SerialsFollowTopLeftCellsRowByRow)
{
    set_type_footprint(2, 2, 2);
    LevelWriter writer;
    // The serials 77, 3 and 900 are out of order on purpose: the reader must replace them with its
    // own count. Going along row 0, then row 3, then row 50, the bricks get 1 at (4, 0), 2 at (0,
    // 3), 3 at (10, 3) and 4 at (20, 50).
    writer.cell(10, 3, (1u << 24) | 77, 2, 0);
    writer.cell(0, 3, (1u << 24) | 3, 1, 0);
    writer.cell(4, 0, (1u << 24) | 900, 4, 0);
    writer.brick(20, 50, 2, 6);  // only the top-left cell of a 2 x 2 brick
    ASSERT_TRUE(read(writer));

    EXPECT_EQ(cell_at(*block, 4, 0).id, (1u << 24) | 1);
    EXPECT_EQ(cell_at(*block, 0, 3).id, (1u << 24) | 2);
    EXPECT_EQ(cell_at(*block, 10, 3).id, (1u << 24) | 3);
    EXPECT_EQ(cell_at(*block, 10, 3).hits, 2);
    // The file held one cell of this brick, so the other three come from the reader, which copies
    // both the id and the hits over the 2 x 2 footprint.
    for (int c = 20; c < 22; c++) {
        for (int r = 50; r < 52; r++) {
            EXPECT_EQ(cell_at(*block, c, r).id, (2u << 24) | 4);
            EXPECT_EQ(cell_at(*block, c, r).hits, 6);
        }
    }
    // The cell just right of the footprint shows that the filling stops at two columns.
    EXPECT_EQ(cell_at(*block, 22, 50).id, BRICK_CELL_EMPTY);
}

TEST_F(LevelFileTest, ReadWriteReadWriteGivesIdenticalFilesReservedWordsIncluded)
{
    // With type 1 three cells wide, the reader has to fill (1, 0) and (2, 0) beside the single
    // cell that the writer puts at (0, 0).
    set_type_footprint(1, 3, 1);
    LevelWriter writer;
    writer.brick(0, 0, 1, 2);
    writer.brick(7, 9, 0, 5001);
    writer.cell(30, 30, BRICK_CELL_EMPTY, 0, 0xBEEF);
    // This replaces the brick put at the same place two lines above, now with a serial of 0x42 and
    // a reserved word that has to survive the trip.
    writer.cell(7, 9, 0x00000042, 5001, 0xBEEF);
    writer.spawn(0.1f, 0.2f, 0.3f, 0.4f, 2);
    writer.boss(2);
    ASSERT_TRUE(writer.write(path("start.niv")));

    ASSERT_TRUE(level_file_read(path("start.niv").c_str(), *block));
    EXPECT_EQ(cell_at(*block, 30, 30).reserved, 0xBEEF);
    EXPECT_EQ(cell_at(*block, 7, 9).reserved, 0xBEEF);
    EXPECT_EQ(cell_at(*block, 2, 0).id, (1u << 24) | 1);
    // The write returns 0 on success and an error number otherwise, the reverse sense of the
    // reader's true.
    ASSERT_EQ(level_file_write(path("first.niv").c_str(), *block), 0);
    auto again = std::make_unique<LevelBlock>();
    ASSERT_TRUE(level_file_read(path("first.niv").c_str(), *again));
    ASSERT_EQ(level_file_write(path("second.niv").c_str(), *again), 0);
    // The starting file is left out of the comparison because reading it fills footprints and
    // renumbers serials. What must hold is that a second pass changes nothing: the cells at (1, 0)
    // and (2, 0), now in the file, have to be taken as parts of the brick at (0, 0) and not as new
    // bricks.
    EXPECT_EQ(file_bytes(path("first.niv")), file_bytes(path("second.niv")));
    EXPECT_EQ(file_bytes(path("first.niv")).size(), 39048u);
}

// A level on a file system whose reads a signal interrupts (EINTR) or cut
// short, as network and FUSE ones do: the whole level is read all the same.
TEST_F(LevelFileTest, InterruptedAndShortReadsStillReadTheWholeLevel)
{
    LevelWriter writer;
    writer.brick(7, 9, 0, 5);
    ASSERT_TRUE(writer.write(path("level.niv")));
    const std::string real = path("level.niv");
    // The body can hand back just an int, so each way to fail has its own value and the final
    // check shows which one happened.
    enum { WHOLE, NOT_READ, NOT_CUT };
    std::atomic<int> reads_of_the_file{0};
    const int outcome = run_with_system_call_hook(
        {__NR_read},
        [&](const seccomp_data& call) -> long long {
            const int fd = int(call.args[0]);
            // Reads of other files pass through without being counted, so the faults below hit the
            // level's own first and second reads.
            if (system_call_hook_open_path(call.args[0]) != real) return SYSTEM_CALL_RUNS;
            switch (reads_of_the_file++) {
            case 0: return -EINTR;
            case 1: {
                // The hook stands in for the read itself: it fetches half of what was asked with
                // pread, which is not among the hooked calls. A request for 39,048 bytes would get
                // 19,524.
                const ssize_t got = pread(fd, reinterpret_cast<void*>(call.args[1]), call.args[2] / 2,
                                          lseek(fd, 0, SEEK_CUR));
                // pread leaves the file offset where it was, so it is moved on by hand as a real
                // read would do. Without this the next read would return the same bytes again.
                lseek(fd, got, SEEK_CUR);
                return got;
            }
            default: return SYSTEM_CALL_RUNS;
            }
        },
        [&] {
            std::string fault;
            if (!level_file_read(real.c_str(), *block, &fault) || cell_at(*block, 7, 9).hits != 5) return int(NOT_READ);
            // A count above 2 proves that the reader met the interruption and the short read and
            // still came back for more. Otherwise the test would pass without having tried
            // anything.
            return reads_of_the_file.load() > 2 ? int(WHOLE) : int(NOT_CUT);
        });
    EXPECT_EQ(outcome, WHOLE);
}

TEST_F(LevelFileTest, ShortOrMissingFileLeavesTheBlockUntouched)
{
    LevelWriter good;
    good.brick(3, 3, 0, 1);
    ASSERT_TRUE(read(good));
    // These bytes are an empty level cut at 20,000. Cell (3, 3) lies at byte (3 x 120 + 3) x 8 =
    // 2904, well inside them, so a reader that copied before checking the size would wipe the
    // brick and fail the last check on the block.
    std::vector<uint8_t> bytes = LevelWriter().bytes();
    bytes.resize(20000);
    EXPECT_FALSE(level_block_read_memory(bytes.data(), bytes.size(), *block));
    EXPECT_FALSE(level_file_read(path("missing.niv").c_str(), *block));
    // The stream is a temporary, closed at the end of this statement, so its bytes are in the file
    // before the reader opens it.
    std::ofstream(path("short.niv"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20000);
    EXPECT_FALSE(level_file_read(path("short.niv").c_str(), *block));
    EXPECT_EQ(cell_at(*block, 3, 3).id, 0x00000001u);

    // A longer file is read for its first 39,048 bytes.
    std::vector<uint8_t> longer = good.bytes();
    longer.resize(50000, 0x11);
    EXPECT_TRUE(level_block_read_memory(longer.data(), longer.size(), *block));
}

// What the reader says of each kind of damaged level file, and what it reads:
// a longer file gives its first 39,048 bytes and says so, any other fault
// leaves the block as it was.
TEST_F(LevelFileTest, DamagedFilesSayWhatIsWrong)
{
    LevelWriter good;
    good.brick(3, 3, 0, 1);
    const std::vector<uint8_t> bytes = good.bytes();
    // Writes at most the bytes there are, then sets the length. A size below the contents gives a
    // cut file, and a size above them gives a file extended with zero bytes that need no buffer in
    // memory.
    const auto write = [this](const char* name, const std::vector<uint8_t>& contents, size_t size) {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(contents.data()),
                                                          std::streamsize(std::min(size, contents.size())));
        std::filesystem::resize_file(path(name), size);
    };
    write("good.niv", bytes, LEVEL_FILE_SIZE);
    write("empty.niv", bytes, 0);
    write("short.niv", bytes, 20000);
    write("one_byte.niv", bytes, 1);
    write("one_more.niv", bytes, LEVEL_FILE_SIZE + 1);
    write("sparse.niv", bytes, uintmax_t(10) << 30);  // 10 GB that take no room on the disk
    std::filesystem::create_directory(path("folder.niv"));
    ASSERT_TRUE(make_socket(path("socket.niv")));
    ASSERT_TRUE(make_link_loop(path("loop.niv")));
    // /dev/zero never reaches an end of file, so the reader has to judge the kind of entry and not
    // wait for the data to run out.
    ASSERT_TRUE(make_device_link(path("zero.niv"), "/dev/zero"));
    // A fault text and a successful read can go together: one byte too many is reported, yet the
    // level is read.
    const struct {
        const char* file;
        bool read;
        const char* fault;
    } cases[] = {
        {"good.niv", true, ""},
        {"missing.niv", false, "missing"},
        {"empty.niv", false, "empty"},
        {"short.niv", false, "holds 20000 bytes where a level file holds 39048"},
        {"one_byte.niv", false, "holds 1 byte where a level file holds 39048"},
        {"one_more.niv", true, "holds 39049 bytes where a level file holds 39048"},
        {"sparse.niv", true, "holds 10737418240 bytes where a level file holds 39048"},
        {"folder.niv", false, "a folder, not a file"},
        {"socket.niv", false, "a socket, not a file"},
        {"loop.niv", false, "a link that leads round in a loop, not a file"},
        {"zero.niv", false, "not a regular file (a FIFO or a device)"},
    };
    for (const auto& c : cases) {
        *block = LevelBlock{};
        // These values mark the block, the fault text and the dropped cells as used before each
        // call. A refused file must leave boss 77 alone, while the fault and the dropped cells
        // must be overwritten on success and failure alike.
        block->boss = 77;
        std::string fault = "unchanged";
        BrickTypeCells dropped;
        dropped.add(200);
        EXPECT_EQ(level_file_read(path(c.file).c_str(), *block, &fault, &dropped), c.read) << c.file;
        EXPECT_EQ(fault, c.fault) << c.file;
        EXPECT_EQ(dropped.cells, 0) << c.file << ": no cell of a type past 63 was read";
        EXPECT_TRUE(dropped.types.none()) << c.file;
        if (c.read) {
            EXPECT_EQ(cell_at(*block, 3, 3).id, 0x00000001u) << c.file;
            EXPECT_EQ(block->boss, 0u) << c.file;
        } else {
            EXPECT_EQ(block->boss, 77u) << c.file;
        }
    }
}

TEST_F(LevelFileTest, HostileCellsAndCountsAreHeldInsideTheTables)
{
    set_type_footprint(3, 2, 2);
    set_type_footprint(4, 30, 1);
    g_brick_types[5].u_right = 0.01f;  // both sides under 1/32
    g_brick_types[5].v_bottom = 0.02f;
    LevelWriter writer;
    // The type is the top byte of the id: 0xFF is 255, and 0x40 in the next line is 64, the first
    // number past the table.
    writer.cell(0, 0, 0xFF000005u, 3, 0);  // type 255
    writer.cell(1, 0, 0x40000001u, 3, 0);  // type 64
    writer.cell(2, 0, 0x00000001u, -100, 0);
    writer.brick(39, 10, 3, 1);   // 2 x 2 past column 39
    writer.brick(5, 119, 3, 1);   // 2 x 2 past row 119
    writer.brick(20, 20, 4, 1);   // 30 wide from column 20
    // Thirty columns from column 0 end at column 29. The same brick from column 20 would end at
    // column 49, past the last column, 39.
    writer.brick(0, 60, 4, 1);    // 30 wide that fits
    writer.brick(8, 8, 5, 1);     // a short side under 1/32 still gives cells
    writer.brick(9, 8, 17, 1);    // a type without a rectangle
    for (int i = 0; i < 32; i++) writer.spawn(0.5f, 0.5f, 0.0f, 1.0f, i);
    // Overrides the count the writer would store with one above the 32 records in the file, so
    // that a reader trusting it would run past the spawn table.
    writer.spawn_count(40);
    BrickTypeCells dropped;
    ASSERT_TRUE(read(writer, &dropped));

    EXPECT_EQ(cell_at(*block, 0, 0).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(*block, 1, 0).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(dropped.cells, 2) << "the cells of types 255 and 64, told to the caller";
    EXPECT_EQ(dropped.types.count(), 2u);
    EXPECT_TRUE(dropped.types[255] && dropped.types[64]);
    // Hits of -100 are raised to the lowest value allowed, -32.
    EXPECT_EQ(cell_at(*block, 2, 0).hits, -32);
    // A brick that crosses an edge is removed whole, its top-left cell included, and is not
    // clipped to the grid. Such bricks do not count as dropped cells, which is why the count above
    // is 2 and not 5.
    EXPECT_EQ(cell_at(*block, 39, 10).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(*block, 5, 119).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(cell_at(*block, 20, 20).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(brick_id_type(cell_at(*block, 29, 60).id), 4u);
    EXPECT_EQ(cell_at(*block, 30, 60).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(brick_id_type(cell_at(*block, 8, 8).id), 5u);
    EXPECT_EQ(brick_id_type(cell_at(*block, 9, 8).id), 17u);
    EXPECT_EQ(block->spawn_count, 32u);
    // Row 0 of column 1 is not column 0's row 120: nothing leaked across.
    for (int i = 0; i < GRID_CELLS; i++) {
        ASSERT_GE(block->cells[i].hits, -32);
        if (block->cells[i].id != BRICK_CELL_EMPTY) {
            ASSERT_LT(brick_id_type(block->cells[i].id), 64u);
        }
    }
}

// Each failed save is said once with the real file and the system's
// reason, keeps what was there and leaves no temporary; a new level never
// takes a name already taken, nor said (the editor asks instead). Nothing
// but a regular file is saved over, there or at a link's end: a level
// linked to a device (a node of the test's own, where /dev/null would be)
// leaves the device as it was.
TEST_F(LevelFileTest, FailedSavesKeepWhatWasThereAndSayWhy)
{
    namespace fs = std::filesystem;
    LevelWriter writer;
    writer.brick(1, 1, 0, 1);
    ASSERT_TRUE(writer.write(path("keep.niv")));
    const std::vector<uint8_t> before = file_bytes(path("keep.niv"));
    fs::create_directory(path("folder.niv"));
    fs::create_directory(path("elsewhere"));
    // A relative link target is resolved from the folder the link lies in, so this leads to the
    // "elsewhere" folder made just above.
    fs::create_symlink("elsewhere", path("to a folder.niv"));
    // The "gone" folder does not exist, so saving through this link has no place to put a file and
    // must fail with ENOENT.
    fs::create_symlink("gone/level.niv", path("nowhere.niv"));
    const std::string device = path("elsewhere/null");
    // Making a device node usually takes special rights. Where it is refused, the whole test is
    // skipped with the reason, including the cases that need no device.
    if (const std::string refused = make_device_node(device); !refused.empty()) GTEST_SKIP() << refused;
    fs::create_symlink(device, path("to a device.niv"));
    ASSERT_EQ(mkfifo(path("fifo.niv").c_str(), 0600), 0);
    fs::create_symlink("fifo.niv", path("to a fifo.niv"));
    ASSERT_TRUE(make_socket(path("socket.niv")));
    // Holds the inode number and mode of each odd entry before any save. A save that renamed a new
    // file over one of them would leave a different inode, which the comparison after the loop
    // would show.
    std::vector<std::pair<std::string, std::pair<ino_t, mode_t>>> odd;
    for (const char* name : {"folder.niv", "to a folder.niv", "elsewhere/null", "to a device.niv", "fifo.niv",
                             "to a fifo.niv", "socket.niv"})
        odd.emplace_back(path(name), entry_identity(path(name)));
    const auto not_saved = [](const std::string& why) { return ": cannot be written: " + why + ": the level is not saved\n"; };
    const auto leads_to = [](const std::string& end, const std::string& kind) {
        return "it leads to " + end + ", " + kind + ", not a regular file";
    };
    // Folders give EISDIR and other odd kinds EINVAL, even under KeepExisting, so the kind of
    // entry counts before the fact that the name is taken. EEXIST is left for a regular file, and
    // is the one case here with nothing said.
    const struct {
        std::string name;
        AtomicPut how;
        int error;
        std::string said;  // after the real path, empty when nothing is said
    } cases[] = {
        {"no such folder/level.niv", AtomicPut::KeepExisting, ENOENT, not_saved(std::strerror(ENOENT))},
        {"folder.niv", AtomicPut::Replace, EISDIR, not_saved(std::strerror(EISDIR))},
        {"folder.niv", AtomicPut::KeepExisting, EISDIR, not_saved(std::strerror(EISDIR))},
        {"to a folder.niv", AtomicPut::Replace, EISDIR, not_saved(leads_to(path("elsewhere"), "a folder"))},
        {"to a folder.niv", AtomicPut::KeepExisting, EISDIR, not_saved(leads_to(path("elsewhere"), "a folder"))},
        {"to a device.niv", AtomicPut::Replace, EINVAL, not_saved(leads_to(device, "a character device"))},
        {"to a device.niv", AtomicPut::KeepExisting, EINVAL, not_saved(leads_to(device, "a character device"))},
        {"fifo.niv", AtomicPut::Replace, EINVAL, not_saved("it is a FIFO, not a regular file")},
        {"fifo.niv", AtomicPut::KeepExisting, EINVAL, not_saved("it is a FIFO, not a regular file")},
        {"to a fifo.niv", AtomicPut::KeepExisting, EINVAL, not_saved(leads_to(path("fifo.niv"), "a FIFO"))},
        {"socket.niv", AtomicPut::Replace, EINVAL, not_saved("it is a socket, not a regular file")},
        {"socket.niv", AtomicPut::KeepExisting, EINVAL, not_saved("it is a socket, not a regular file")},
        {"nowhere.niv", AtomicPut::Replace, ENOENT,
         not_saved(std::string("it is a symbolic link that leads nowhere a file can be saved (") +
                   std::strerror(ENOENT) + ")")},
        {"keep.niv", AtomicPut::KeepExisting, EEXIST, ""},
    };
    for (const auto& c : cases) {
        // Standard error is captured afresh for each case and compared as a whole, so a message
        // printed twice would fail as surely as a missing one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(level_file_write(path(c.name.c_str()).c_str(), *block, c.how), c.error) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said.empty() ? "" : path(c.name.c_str()) + c.said)
            << c.name;
    }
    for (const auto& [at, identity] : odd) EXPECT_EQ(entry_identity(at), identity) << at << " is left as it was";
    testing::internal::CaptureStderr();
    // An empty path stands for having no level folder, and gets its own message because there is
    // no file name to put in front.
    EXPECT_EQ(level_file_write("", *block), EINVAL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The level is not saved: this run has no level folder\n");

    // A full disk, met as the level is written.
    enum { SAID, NOT_SAID, NOT_FULL };
    const std::string keep = path("keep.niv");
    const int outcome = run_with_system_call_hook(
        {__NR_write},
        [&](const seccomp_data& call) -> long long {
            // Matches anything open under the scratch folder, so the temporary file is caught
            // without the test knowing its name. Writes elsewhere, such as the message on standard
            // error, still go through.
            const bool beside_the_level = system_call_hook_open_path(call.args[0]).rfind(folder.path() + "/", 0) == 0;
            return beside_the_level ? -ENOSPC : SYSTEM_CALL_RUNS;
        },
        [&] {
            testing::internal::CaptureStderr();
            if (level_file_write(keep.c_str(), *block) != ENOSPC) return int(NOT_FULL);
            const std::string said = testing::internal::GetCapturedStderr();
            return said == keep + not_saved(std::strerror(ENOSPC)) ? int(SAID) : int(NOT_SAID);
        });
    EXPECT_EQ(outcome, SAID);

    EXPECT_EQ(file_bytes(keep), before);
    EXPECT_TRUE(fs::is_symlink(path("nowhere.niv")));
    // Some of the links lead into "elsewhere", so a temporary could have been left there as well
    // as beside the links. An empty answer means that the name is not one of a temporary.
    for (const std::string& in : {folder.path(), path("elsewhere")})
        for (const auto& entry : fs::directory_iterator(in))
            EXPECT_EQ(atomic_file_temporary_of(entry.path().filename().string()), "") << entry.path();
}

// A level saved under a new name while another program makes that name at
// the very moment of the rename: the other file stays, the save says EEXIST
// (for the editor's question) and leaves no temporary.
TEST_F(LevelFileTest, ANewLevelNeverReplacesAFileMadeMeanwhile)
{
    const std::string level = path("raced.niv");
    enum { KEPT, SAVED_OVER, NOT_REFUSED };
    const int outcome = run_with_system_call_hook(
        {__NR_renameat2, __NR_rename, __NR_renameat},
        [&](const seccomp_data&) -> long long {
            // The other file appears after any earlier look at the name and just before the real
            // rename runs. A check made beforehand cannot see it, so the refusal has to come from
            // the rename itself.
            std::ofstream(level) << "meanwhile";
            return SYSTEM_CALL_RUNS;
        },
        [&] {
            // Getting EEXIST is not enough: the contents are compared next, because a save could
            // report the clash and still have replaced the file.
            if (level_file_write(level.c_str(), *block, AtomicPut::KeepExisting) != EEXIST) return int(NOT_REFUSED);
            return file_bytes(level) == std::vector<uint8_t>{'m', 'e', 'a', 'n', 'w', 'h', 'i', 'l', 'e'}
                       ? int(KEPT)
                       : int(SAVED_OVER);
        });
    EXPECT_EQ(outcome, KEPT);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(atomic_file_temporary_of(entry.path().filename().string()), "") << entry.path();
}

TEST_F(LevelFileTest, FolderListingSkipsFoldersLongNamesAndTheOverflow)
{
    // A folder whose name ends in .niv must not be listed as a level.
    folder.write("list/sub.niv/inner", "x");
    // The names run from level1000 to level1512, one more than the list holds. Equal lengths make
    // alphabetical order the same as number order, so level1512 is the one left over.
    for (int i = 0; i < 513; i++) folder.write("list/level" + std::to_string(1000 + i) + ".niv", "x");
    folder.write("list/" + std::string(126, 'n') + ".niv", "x");  // 130 bytes
    folder.write("other/a.niv", "x");
    folder.write("other/b.txt", "x");
    g_start_dir = folder.path();
    // The folder on disk is "list" in small letters, so it has to be found whatever the case, and
    // the message must still give the name as it is on disk.
    g_personal_dirs[0] = folder.path() + "/LIST";
    g_personal_dirs[1] = folder.path() + "/other";
    g_personal_dirs[2] = folder.path() + "/not there";
    folder.enter();

    // More levels than the list takes: said with the folder's real path at
    // every listing.
    testing::internal::CaptureStderr();
    // The second call shows that the warning is repeated and that the list is filled anew, not
    // added to.
    level_list_folder(0);
    level_list_folder(0);
    const std::string overflow = folder.path() + "/list: holds 513 levels: the editor lists the first 512\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), overflow + overflow);
    EXPECT_EQ(g_file_count, 512);
    // Names must fit in 128 bytes with their closing zero, which is why the 130-byte name is
    // passed over.
    for (int i = 0; i < g_file_count; i++) ASSERT_LT(std::strlen(g_file_names[i]), 128u);
    EXPECT_STREQ(g_file_names[0], "level1000.niv");
    EXPECT_EQ(win_getcwd(), folder.path());
    // Exactly 512 levels remain. The silence that follows also shows that the folder and the long
    // name do not count towards the limit.
    std::filesystem::remove(folder.path() + "/list/level1512.niv");
    testing::internal::CaptureStderr();
    level_list_folder(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "512 levels fit";
    EXPECT_EQ(g_file_count, 512);

    level_list_folder(1);
    ASSERT_EQ(g_file_count, 1);
    EXPECT_STREQ(g_file_names[0], "a.niv");

    // The list held one name from the folder before, so the zero in the next line shows that this
    // call empties it.
    EXPECT_EQ(widget_file_list(nullptr), 0);
    EXPECT_EQ(g_file_count, 0);
    // Folder 2 does not exist, 3 was not set by this test and -1 is below the first entry. Each
    // must give an empty list and leave the working directory where it was.
    for (int n : {2, 3, -1}) {
        level_list_folder(n);
        EXPECT_EQ(g_file_count, 0) << n;
        EXPECT_EQ(win_getcwd(), folder.path()) << n;
    }
}

}  // namespace
