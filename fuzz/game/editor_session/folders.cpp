/*
 * Builds the three personal level folders on disk from the data set's levels, generated blocks and
 * awkward file system entries. folders_seed empties all three before refilling them, so each
 * seeding starts from the same state. Files written through add also leave their name in s_names,
 * which folders_level_names hands out. Any file operation that fails ends the process through
 * fail.
 */
#include "fuzz/game/editor_session/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <fstream>
#include <random>

#include "game/editor_state.h"
#include "game/front_end_values.h"
#include "game/game_paths.h"
#include "game/level_file.h"
#include "platform/win32/win_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int LEVELS_IN_FIRST_FOLDER = 31;
constexpr int DATA_SET_LEVELS = 30;
constexpr int BRICK_TYPES_PAINTED = 14;
constexpr int ENEMY_TYPES_NAMED = 6;

std::vector<std::string> s_names;

// Host path of personal folder n (0 to 2) with a closing slash, so callers can append a file name
// directly.
std::string folder(int n) { return win_resolve_path(g_personal_dirs[n].c_str()) + "/"; }

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "editor session: %s: %s\n", what.c_str(), std::strerror(errno));
    std::abort();
}

std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) fail("cannot write " + path);
}

std::string block_bytes(const LevelBlock& block)
{
    return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

// A data set level with its boss number replaced.
std::string data_set_level(int n, uint32_t boss)
{
    // The path is relative, so this works only while the working folder is the data set's.
    std::string bytes = bytes_of("data/niveaux/niveau" + std::to_string(n) + ".niv");
    if (bytes.size() != LEVEL_FILE_SIZE) fail("the data set's level " + std::to_string(n) + " is not a level");
    // Only the boss field is overwritten in the raw bytes; the rest of the level stays as the data
    // set has it.
    std::memcpy(bytes.data() + offsetof(LevelBlock, boss), &boss, sizeof boss);
    return bytes;
}

// Every cell filled with bricks of all the painted types and hit values,
// and every spawn used, with types the game has and some it has not.
std::string full_level()
{
    auto block = std::make_unique<LevelBlock>();
    // A fixed seed gives the same bricks and hit values at every seeding, so an input replays
    // against the same file.
    std::minstd_rand random(7);
    const int16_t hits[] = {1, 2, 49, 50, 5000, 5001, 20000, 32767, 0, -32, -32768};
    for (int i = 0; i < GRID_CELLS; i++) {
        // Types run from 0 to 13, and i + 1 gives each cell its own number, starting from 1.
        block->cells[i].id = brick_id_make(uint32_t(random() % BRICK_TYPES_PAINTED), uint32_t(i + 1));
        block->cells[i].hits = hits[random() % std::size(hits)];
    }
    for (int i = 0; i < LEVEL_SPAWN_CAPACITY; i++) {
        const int32_t types[] = {0, 1, 2, 3, 4, 5, -1, ENEMY_TYPES_NAMED, INT32_MAX};
        // The types repeat every nine spawns: spawn 16 starts with 0.5 and 2.0 and takes types[7],
        // which is 6, the first number past the types 0 to 5.
        block->spawns[i] = EnemySpawn{float(i) / 32.0f, float(i) / 8.0f, 0.1f, -0.1f, types[i % std::size(types)]};
    }
    block->spawn_count = LEVEL_SPAWN_CAPACITY;
    block->boss = 1;
    return block_bytes(*block);
}

// Bytes of no meaning, and the counts past their bounds.
std::string wild_level(uint32_t seed, uint32_t spawn_count, uint32_t boss)
{
    std::minstd_rand random(seed);
    std::string bytes(LEVEL_FILE_SIZE, '\0');
    for (char& c : bytes) c = char(random());
    // Written after the random fill, so that these two fields hold the caller's values whatever
    // the seed.
    std::memcpy(bytes.data() + offsetof(LevelBlock, spawn_count), &spawn_count, sizeof spawn_count);
    std::memcpy(bytes.data() + offsetof(LevelBlock, boss), &boss, sizeof boss);
    return bytes;
}

// Removes what the folder holds but keeps the folder itself. The entries are listed first and
// removed afterwards, because changing a directory during its iteration leaves unspecified what
// the iterator returns. remove_all deletes a symbolic link and not its target.
void empty_folder(const std::string& path)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) entries.push_back(entry.path());
    if (error) fail("cannot list " + path);
    for (const fs::path& entry : entries) {
        fs::remove_all(entry, error);
        if (error) fail("cannot remove " + entry.string());
    }
}

// The name is recorded without its extension, and only once the file has been written.
void add(int n, const std::string& name, const std::string& bytes)
{
    write(folder(n) + name + ".niv", bytes);
    s_names.push_back(name);
}

void first_folder()
{
    const std::string prefix = g_level_name_prefix;
    // Level 31 wraps round to data set level 1, since 30 % 30 + 1 = 1. Levels 10, 20 and 30 get
    // bosses 1, 2 and 3; the others get 0.
    for (int n = 1; n <= LEVELS_IN_FIRST_FOLDER; n++)
        add(0, prefix + std::to_string(n), data_set_level((n - 1) % DATA_SET_LEVELS + 1, n % 10 == 0 ? n / 10 : 0));
}

void second_folder()
{
    for (uint32_t boss = 0; boss <= 3; boss++) add(1, "BOSS " + std::to_string(boss), data_set_level(10, boss));
    add(1, "FULL", full_level());
    add(1, std::string(g_level_name_prefix) + "299", data_set_level(20, 2));
    add(1, std::string(g_level_name_prefix) + "300", data_set_level(30, 3));
}

void third_folder()
{
    const std::string at = folder(2);
    add(2, "EMPTY", "");
    // One file far too short and one a single byte too long, on either side of the exact
    // LEVEL_FILE_SIZE.
    add(2, "SHORT", data_set_level(5, 1).substr(0, 100));
    add(2, "LONG", data_set_level(5, 1) + "x");
    add(2, "WILD", wild_level(11, 0xFFFFFFFFu, 0xFFFFFFFFu));
    add(2, "BOSS 9", wild_level(12, 33, 9));
    add(2, "BOSS MAX", data_set_level(10, 0x7FFFFFFFu));
    add(2, "LOCKED", data_set_level(10, 1));
    // Mode 0 is set after the content is written. Emptying the folder later still works, as
    // removal depends on the folder's permissions and not the file's.
    chmod((at + "LOCKED.niv").c_str(), 0);
    if (mkdir((at + "FOLDER.niv").c_str(), 0755) != 0) fail("cannot make a folder in " + at);
    // A relative link target is resolved from the folder that holds the link, hence the step up to
    // the first folder.
    const std::string linked = "../personal 1/" + std::string(g_level_name_prefix) + "10.niv";
    // LOOP points at itself, so following it fails, and DANGLING points into a folder that is not
    // created here.
    for (const auto& [target, name] : {std::pair{linked, "LINK"}, {"LOOP.niv", "LOOP"}, {"no/x.niv", "DANGLING"}})
        if (symlink(target.c_str(), (at + name + ".niv").c_str()) != 0) fail("cannot make a link in " + at);
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader has to tell it
    // from a regular file first.
    if (mkfifo((at + "PIPE.niv").c_str(), 0600) != 0) fail("cannot make a FIFO in " + at);
    // These entries are made without add, so their names are recorded here.
    for (const char* name : {"FOLDER", "LINK", "LOOP", "DANGLING", "PIPE"}) s_names.push_back(name);
    // The longest name the load list holds, one it leaves out, and one in UTF-8.
    write(at + std::string(FILE_NAME_SIZE - 5, 'N') + ".niv", data_set_level(1, 0));
    // With ".niv" this name is FILE_NAME_SIZE characters, leaving no room for a terminating zero;
    // the one before is a character shorter and just fits. These last three files are not put in
    // s_names.
    write(at + std::string(FILE_NAME_SIZE - 4, 'M') + ".niv", data_set_level(1, 0));
    write(at + "\xc3\x89T\xc3\x89.niv", data_set_level(2, 0));
}

}  // namespace

void folders_seed()
{
    // Without this, a second seeding would list every name twice.
    s_names.clear();
    for (int n = 0; n < PERSONAL_DIR_COUNT; n++) empty_folder(folder(n));
    first_folder();
    second_folder();
    third_folder();
}

void folders_clear_captures()
{
    // An empty setting means there is no captures folder to clear.
    if (!g_captures_dir.empty()) empty_folder(win_resolve_path(g_captures_dir.c_str()));
}

// The reference stays valid, but its content is replaced by the next folders_seed.
const std::vector<std::string>& folders_level_names() { return s_names; }
