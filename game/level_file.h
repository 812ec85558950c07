// The level image: a grid of 40 x 120 brick cells, up to 32 enemy placements
// and the level's boss number. A ".niv" level file holds it byte for byte.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/win32/atomic_file.h"

constexpr int GRID_COLUMNS = 40;
constexpr int GRID_ROWS = 120;
constexpr int GRID_CELLS = GRID_COLUMNS * GRID_ROWS;
constexpr int LEVEL_SPAWN_CAPACITY = 32;
constexpr size_t LEVEL_FILE_SIZE = 39048;
constexpr char LEVEL_FILE_EXTENSION[] = ".niv";
constexpr float GRID_CELL_WIDTH = 0.025f;
constexpr float GRID_CELL_HEIGHT = 0.033333335f;
constexpr float GRID_ROWS_PER_UNIT = 30.0f;  // the rows in one unit of height
constexpr int HITS_FLOOR = -32;           // lowest hit value of a breaking brick
constexpr int HITS_UNBREAKABLE = 5000;    // above this a brick never breaks

constexpr uint32_t BRICK_CELL_EMPTY = 0xFFFFFFFFu;

// One cell. A brick that covers several cells has the same id and hits in
// each of them. hits: above 5000 unbreakable; 1..5000 hits still needed;
// 0 or below breaking (never below -32). reserved is kept as read.
struct BrickCell {
    uint32_t id = BRICK_CELL_EMPTY;  // type << 24 | serial
    int16_t hits = 0;
    uint16_t reserved = 0;
};

// Where an enemy enters and the direction of its first motion.
struct EnemySpawn {
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    int32_t type = 0;
};

// Cells are column-major: index = column x 120 + row.
struct LevelBlock {
    BrickCell cells[GRID_CELLS];
    EnemySpawn spawns[LEVEL_SPAWN_CAPACITY];
    uint32_t spawn_count = 0;
    uint32_t boss = 0;  // 0: no boss
};

static_assert(sizeof(BrickCell) == 8);
static_assert(offsetof(BrickCell, hits) == 4 && offsetof(BrickCell, reserved) == 6);
static_assert(sizeof(EnemySpawn) == 20);
static_assert(offsetof(EnemySpawn, dx) == 8 && offsetof(EnemySpawn, type) == 16);
static_assert(sizeof(LevelBlock) == LEVEL_FILE_SIZE);
static_assert(offsetof(LevelBlock, spawns) == 38400);
static_assert(offsetof(LevelBlock, spawn_count) == 39040);
static_assert(offsetof(LevelBlock, boss) == 39044);

constexpr int grid_index(int column, int row) { return column * GRID_ROWS + row; }
constexpr bool grid_inside(int column, int row)
{
    return column >= 0 && column < GRID_COLUMNS && row >= 0 && row < GRID_ROWS;
}
constexpr uint32_t brick_id_type(uint32_t id) { return id >> 24; }
constexpr uint32_t brick_id_serial(uint32_t id) { return id & 0xFFFFFFu; }
constexpr uint32_t brick_id_make(uint32_t type, uint32_t serial) { return (type << 24) + serial; }

// The live level that play changes, and the untouched copy of the same file.
extern LevelBlock g_level;
extern LevelBlock g_level_original;
// The next free serial of the edited grid.
extern uint32_t g_next_serial;
// The editor's place button is held (set by the editor): placing onto a brick
// of the same type adds no hit then.
extern int g_editor_place_held;

// Cells of a level whose brick types a reader leaves out or cannot show:
// how many, and which types (0..255, the top byte of a cell's id).
struct BrickTypeCells {
    int cells = 0;
    std::bitset<256> types;

    void add(uint32_t type)
    {
        cells++;
        types.set(type);
    }
    BrickTypeCells& operator+=(const BrickTypeCells& more)
    {
        cells += more.cells;
        types |= more.types;
        return *this;
    }
};

// Reads a ".niv" file (its first 39,048 bytes) and rebuilds its bricks:
// serials 1, 2, ... by top-left cells in row-major order, each footprint taken
// from its type. Cells of a type of 64 or more read as empty (`dropped`, when
// given, says how many and which; none for a file not read), hit values below
// -32 are raised to -32, a brick whose footprint leaves the grid is dropped
// and spawn_count is held at 32. False for a short or unreadable file: the
// block is then left as it was.
// `fault`, when given, says what is wrong with the file ("empty", "holds 40
// bytes where a level file holds 39048", "a socket, not a file"...), also for
// a longer file read in part; empty when nothing is.
bool level_file_read(const char* path, LevelBlock& block, std::string* fault = nullptr,
                     BrickTypeCells* dropped = nullptr);
bool level_block_read_memory(const uint8_t* bytes, size_t size, LevelBlock& block, BrickTypeCells* dropped = nullptr);

// What is said of a level file after level_file_read gave `read` and
// `fault`: empty for a whole level; "<fault>: only its first 39048 bytes are
// read" for a longer file read in part; "<fault>: <unread>" for a file not
// read ("cannot be read whole" standing for an empty fault).
std::string level_file_fault_line(bool read, const std::string& fault, const char* unread);

// Writes the 39,048 bytes of the block as they stand at `path` (a path of
// the path layer) through the shared writer (atomic_file_put): a temporary
// ".NAME.niv.tmp-XXXXXX" beside the file, locked, synced and renamed over
// it, the folder synced; Replace saves through links and keeps the file's
// mode, KeepExisting saves only a name taken in no form. Anything but a
// regular file in the name's place (or at the end of its links) is refused
// in both, as atomic_file_replace_refusal finds it: EISDIR for a folder,
// EINVAL for a device, a FIFO or a socket. Returns
// 0, or the errno of what failed, said on stderr with the real file and the
// system's reason ("FILE: cannot be written: REASON: the level is not
// saved"), except the EEXIST of KeepExisting, which is the caller's to ask
// about; an empty path (no level folder this run) fails with EINVAL, said.
// The old file is then untouched. A game ended meanwhile by a signal waits
// for the save (LevelSaveUnderWay).
int level_file_write(const char* path, const LevelBlock& block, AtomicPut how = AtomicPut::Replace);

// Removes from the personal level folder `folder` (a path of the path
// layer) what a stopped level save left: the shared writer's temporaries of
// "*.niv" files and the "NAME.niv.saving" of earlier versions (that name
// exactly), also beside the files that its "*.niv" links lead to, by
// atomic_file_remove_stale's rule (regular files, changed before `before` or
// later than now, locked by no writer). An empty folder names none. Returns
// how many were removed.
int level_folder_remove_stale(const std::string& folder, const timespec& before);

// The reading scratch: per cell the type still to rebuild (-1 none) and its hit
// value; `next` is where the scan resumes.
struct LevelReadScratch {
    int types[GRID_CELLS];
    int hits[GRID_CELLS];
    int next = 0;  // row-major position: row x 40 + column
};

// The top-left cell of the next brick still to rebuild and its footprint;
// column -1 when none is left.
void level_next_brick(LevelReadScratch& scratch, int& column, int& row, int& columns, int& rows);

// Folder listing for the editor's file widget.
constexpr int FILE_LIST_CAPACITY = 512;
constexpr int FILE_NAME_SIZE = 128;
extern char g_file_names[FILE_LIST_CAPACITY][FILE_NAME_SIZE];
extern int g_file_count;

// Lists the regular files matching the pattern (folders skipped) into
// g_file_names, the first 512; names too long for an entry are left out.
// Returns how many names the list would take without its limit.
int widget_file_list(const char* pattern);
// Lists "*.niv" of personal level folder n (0..2). A folder that cannot be
// entered, or another n, gives an empty list; one holding more than 512
// levels is said on stderr with its real path, each time it is listed. The
// working directory is the start directory afterwards.
void level_list_folder(int n);
