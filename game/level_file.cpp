#include "game/level_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/brick_grid.h"
#include "game/brick_types.h"
#include "engine/core/file_report.h"
#include "game/exit_saves.h"
#include "game/front_end_values.h"
#include "platform/win32/atomic_file.h"
#include "platform/win32/win_files.h"

LevelBlock g_level;
LevelBlock g_level_original;
uint32_t g_next_serial = 1;
int g_editor_place_held = 0;

char g_file_names[FILE_LIST_CAPACITY][FILE_NAME_SIZE] = {};
int g_file_count = 0;

namespace {

// Notes every cell's type and hit value and empties the cell; reserved words
// keep the bytes read. Types of 64 or more read as empty, and are counted.
void note_cells(LevelBlock& image, LevelReadScratch& scratch, BrickTypeCells& dropped)
{
    for (int i = 0; i < GRID_CELLS; i++) {
        BrickCell& cell = image.cells[i];
        const uint32_t type = brick_id_type(cell.id);
        const bool filled = cell.id != BRICK_CELL_EMPTY && type < BRICK_TYPE_COUNT;
        if (cell.id != BRICK_CELL_EMPTY && !filled) dropped.add(type);
        scratch.types[i] = filled ? static_cast<int>(type) : -1;
        scratch.hits[i] = std::max<int>(cell.hits, HITS_FLOOR);
        cell.id = BRICK_CELL_EMPTY;
        cell.hits = 0;
    }
    scratch.next = 0;
}

// Numbers the bricks 1, 2, ... by their top-left cells, each with the
// footprint of its type. A brick whose footprint leaves the grid is dropped.
void rebuild_bricks(LevelBlock& image, LevelReadScratch& scratch)
{
    uint32_t serial = 1;
    for (;;) {
        int column, row, columns, rows;
        level_next_brick(scratch, column, row, columns, rows);
        if (column < 0) return;
        const int top_left = grid_index(column, row);
        const int type = scratch.types[top_left];
        const int hits = scratch.hits[top_left];
        scratch.types[top_left] = -1;
        if (!grid_footprint_fits(column, row, {columns, rows})) continue;
        for (int i = 0; i < columns; i++) {
            for (int j = 0; j < rows; j++) {
                const int index = grid_index(column + i, row + j);
                image.cells[index].id = brick_id_make(static_cast<uint32_t>(type), serial);
                image.cells[index].hits = static_cast<int16_t>(hits);
                scratch.types[index] = -1;
                scratch.hits[index] = 0;
            }
        }
        serial++;
    }
}

}  // namespace

void level_next_brick(LevelReadScratch& scratch, int& column, int& row, int& columns, int& rows)
{
    for (int position = scratch.next; position < GRID_CELLS; position++) {
        const int c = position % GRID_COLUMNS;
        const int r = position / GRID_COLUMNS;
        const int type = scratch.types[grid_index(c, r)];
        if (type == -1) continue;
        const BrickFootprint size = brick_footprint(type);
        column = c;
        row = r;
        columns = size.columns;
        rows = size.rows;
        // Rebuilding a brick only clears cells at or after its top-left cell,
        // so the next scan may resume here.
        scratch.next = position;
        return;
    }
    scratch.next = GRID_CELLS;
    column = -1;
    row = -1;
    columns = 0;
    rows = 0;
}

bool level_block_read_memory(const uint8_t* bytes, size_t size, LevelBlock& block, BrickTypeCells* dropped)
{
    if (bytes == nullptr || size < LEVEL_FILE_SIZE) return false;
    auto image = std::make_unique<LevelBlock>();
    std::memcpy(image.get(), bytes, LEVEL_FILE_SIZE);
    auto scratch = std::make_unique<LevelReadScratch>();
    BrickTypeCells left_out;
    note_cells(*image, *scratch, left_out);
    rebuild_bricks(*image, *scratch);
    image->spawn_count = std::min<uint32_t>(image->spawn_count, LEVEL_SPAWN_CAPACITY);
    block = *image;
    if (dropped) *dropped = left_out;
    return true;
}

bool level_file_read(const char* path, LevelBlock& block, std::string* fault, BrickTypeCells* dropped)
{
    std::string ignored;
    std::string& why = fault ? *fault : ignored;
    why.clear();
    if (dropped) *dropped = BrickTypeCells{};
    if (path == nullptr) return false;
    FILE* file = win_fopen(path, "rb");
    if (file == nullptr) {
        why = win_read_fault(path);
        return false;
    }
    // One byte more than a level tells a longer file without reading all of it.
    auto bytes = std::make_unique<uint8_t[]>(LEVEL_FILE_SIZE + 1);
    int read_error = 0;
    const size_t got = win_read_up_to(fileno(file), bytes.get(), LEVEL_FILE_SIZE + 1, &read_error);
    struct stat st {};
    const bool sized = fstat(fileno(file), &st) == 0 && uint64_t(st.st_size) > LEVEL_FILE_SIZE;
    std::fclose(file);
    if (read_error) why = std::string("cannot be read: ") + std::strerror(read_error);
    else if (got == 0) why = "empty";
    else if (got != LEVEL_FILE_SIZE) {
        const std::string count =
            got < LEVEL_FILE_SIZE ? std::to_string(got) : sized ? std::to_string(st.st_size) : "more";
        why = "holds " + count + (count == "1" ? " byte" : " bytes") + " where a level file holds " +
              std::to_string(LEVEL_FILE_SIZE);
    }
    return !read_error && level_block_read_memory(bytes.get(), std::min(got, LEVEL_FILE_SIZE), block, dropped);
}

std::string level_file_fault_line(bool read, const std::string& fault, const char* unread)
{
    if (!read) return (fault.empty() ? std::string("cannot be read whole") : fault) + ": " + unread;
    if (fault.empty()) return std::string();
    return fault + ": only its first " + std::to_string(LEVEL_FILE_SIZE) + " bytes are read";
}

int level_file_write(const char* path, const LevelBlock& block, AtomicPut how)
{
    if (path == nullptr || *path == '\0') {
        std::fprintf(stderr, "The level is not saved: this run has no level folder\n");
        return EINVAL;
    }
    // Under way from before the path's look-up, which the disk may hold too.
    LevelSaveUnderWay under_way(path);
    const std::string target = win_resolve_path(path);
    std::string landing;
    // A folder, a device, a FIFO or a socket in the name's place, or at the
    // end of its links, is no level to replace: refused before a new name
    // would take it for one to ask about.
    const int refused = atomic_file_replace_refusal(target, &landing);
    under_way.found(landing.empty() ? target : landing);
    const int error = refused != 0
                          ? refused
                          : atomic_file_put(target, &block, LEVEL_FILE_SIZE, how, &landing);
    if (error != 0 && !(error == EEXIST && how == AtomicPut::KeepExisting)) {
        const AtomicPutFault fault = atomic_file_put_fault(target, landing, error);
        file_report_line(fault.file, "cannot be written: " + fault.why + ": the level is not saved");
        under_way.lost();
    }
    return error;
}

int widget_file_list(const char* pattern)
{
    g_file_count = 0;
    if (pattern == nullptr) return 0;
    int listable = 0;
    for (const WinFindEntry& entry : win_find_files(pattern)) {
        // A name cut to fit would name another file.
        if (entry.is_directory || entry.name.size() >= FILE_NAME_SIZE) continue;
        listable++;
        if (g_file_count >= FILE_LIST_CAPACITY) continue;
        std::memcpy(g_file_names[g_file_count], entry.name.c_str(), entry.name.size() + 1);
        g_file_count++;
    }
    return listable;
}

void level_list_folder(int n)
{
    g_file_count = 0;
    const std::string before = win_getcwd();
    if (n >= 0 && n < PERSONAL_DIR_COUNT && !g_personal_dirs[n].empty() &&
        win_chdir(g_personal_dirs[n].c_str()) == 0) {
        const int levels = widget_file_list((std::string("*") + LEVEL_FILE_EXTENSION).c_str());
        if (levels > FILE_LIST_CAPACITY)
            file_report_line(win_getcwd(), "holds " + std::to_string(levels) + " levels: the editor lists the first " +
                                               std::to_string(FILE_LIST_CAPACITY));
    }
    if (win_chdir(g_start_dir.c_str()) != 0) win_chdir(before.c_str());
}

namespace {

// What earlier versions appended to a level's name for their temporary.
constexpr char OLD_TEMPORARY_END[] = ".saving";

// Whether `name` ends with ".niv" in any letter case, after at least one character.
bool is_level_name(const std::string& name)
{
    return name.size() > sizeof LEVEL_FILE_EXTENSION - 1 && win_fold_case(name).ends_with(LEVEL_FILE_EXTENSION);
}

// A stopped save's temporary: the shared writer's, or an earlier version's "NAME.niv.saving".
bool is_level_left_over(const std::string& name)
{
    const std::string of = atomic_file_temporary_of(name);
    if (!of.empty()) return is_level_name(of);
    return name.ends_with(OLD_TEMPORARY_END) &&
           is_level_name(name.substr(0, name.size() - (sizeof OLD_TEMPORARY_END - 1)));
}

}  // namespace

int level_folder_remove_stale(const std::string& folder, const timespec& before)
{
    if (folder.empty()) return 0;
    std::string real = win_resolve_path(folder.c_str());
    if (real.back() != '/') real += '/';
    int removed = atomic_file_remove_left_over_in(real, is_level_left_over, before);
    // A level kept as a link is saved beside the file at the link's end.
    for (const WinFindEntry& entry : win_find_files((real + "*" + LEVEL_FILE_EXTENSION).c_str())) {
        struct stat info;
        if (lstat((real + entry.name).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            removed += atomic_file_remove_stale((real + entry.name).c_str(), before);
    }
    return removed;
}
