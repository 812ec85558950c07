/*
 * Holds the high-score tables in memory and carries them to and from a fixed byte layout. Loading
 * first fills in the default rows, then checks the raw bytes, decodes them and sorts each table,
 * so a failed load still leaves usable tables. Inserting changes memory only, and the caller has
 * to save afterwards. It also needs rows ordered best first, which the reset and the load both
 * provide.
 */
#include "game/high_scores.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/atomic_file.h"
#include "game/game_paths.h"
#include "game/player_file.h"
#include "platform/win32/win_files.h"

HighScoreEntry g_high_scores[HIGH_SCORE_TABLES * HIGH_SCORE_ROWS];
int g_score_table_shown = 0;
void (*g_highscores_insert_hook)() = nullptr;

namespace {

// The default rows: a good first game reaches the lowest of them.
constexpr int RESET_TOP_SCORE = 250000;
constexpr int RESET_STEP = 25000;

// Zeroing the entry first removes what is left of a longer earlier name. Copying at most 127 bytes
// keeps the last one as the terminator.
void entry_set(HighScoreEntry* entry, int score, const char* name)
{
    std::memset(entry, 0, sizeof *entry);
    entry->score = score;
    size_t length = strnlen(name, HIGH_SCORE_NAME_SIZE - 1);
    std::memcpy(entry->name, name, length);
}

int32_t score_at(const uint8_t* entry)
{
    // Each byte is widened to unsigned before its shift, so the top byte never shifts into a sign
    // bit. Bytes 90 D0 03 00 in hex give 250,000.
    return int32_t(uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 |
                   uint32_t(entry[3]) << 24);
}

constexpr char INSTEAD[] = "the high scores start afresh";

// Puts the rows of each table in order, best first, ties as they stood.
void tables_sort(const std::string& shown)
{
    for (int t = 0; t < HIGH_SCORE_TABLES; t++) {
        HighScoreEntry* rows = &g_high_scores[t * HIGH_SCORE_ROWS];
        const auto better = [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.score > b.score; };
        // The strict comparison lets equal scores stand side by side as sorted, so ties alone
        // cause neither a sort nor a message.
        if (std::is_sorted(rows, rows + HIGH_SCORE_ROWS, better)) continue;
        std::stable_sort(rows, rows + HIGH_SCORE_ROWS, better);
        std::fprintf(stderr, "%s: the rows of table %d were out of order and are put in order\n", shown.c_str(),
                     t + 1);
    }
}

}  // namespace

std::string highscores_fault(const uint8_t* bytes)
{
    // Reads the full 7,920 bytes, so the caller must check the size first. It stops at the first
    // fault; entry 23 is named as table 3 row 4.
    for (int k = 0; k < HIGH_SCORE_TABLES * HIGH_SCORE_ROWS; k++) {
        const uint8_t* entry = bytes + size_t(k) * HIGH_SCORE_ENTRY_BYTES;
        const std::string where = "table " + std::to_string(k / HIGH_SCORE_ROWS + 1) + " row " +
                                  std::to_string(k % HIGH_SCORE_ROWS + 1);
        if (score_at(entry) < 0) return where + ": negative score";
        if (!std::memchr(entry + 4, 0, HIGH_SCORE_NAME_SIZE)) return where + ": name without an end";
    }
    return std::string();
}

void highscores_reset()
{
    for (int t = 0; t < HIGH_SCORE_TABLES; t++)
        for (int r = 0; r < HIGH_SCORE_ROWS; r++)
            entry_set(&g_high_scores[t * HIGH_SCORE_ROWS + r], RESET_TOP_SCORE - RESET_STEP * r, "Q.E.V.");
}

// The search stops at the first lower score, which is the right place only in a sorted table. In a
// fresh table 200,000 passes the equal score in row 2 and takes row 3.
int highscores_insert(int table, int score, const char* name)
{
    if (table < 0 || table >= HIGH_SCORE_TABLES) return -1;
    HighScoreEntry* rows = &g_high_scores[table * HIGH_SCORE_ROWS];
    int row = 0;
    while (row < HIGH_SCORE_ROWS && rows[row].score >= score) row++;
    if (row == HIGH_SCORE_ROWS) return -1;
    // Moves the rows below down by one, and the last row drops out. For row 3 that is 6 entries,
    // for row 9 none.
    std::memmove(&rows[row + 1], &rows[row], sizeof(HighScoreEntry) * (HIGH_SCORE_ROWS - 1 - row));
    if (g_highscores_insert_hook) g_highscores_insert_hook();
    entry_set(&rows[row], score, name);
    return row;
}

// The score is written byte by byte, lowest first, so the file does not depend on the machine's
// byte order. The buffer must have room for HIGH_SCORE_FILE_BYTES.
void highscores_to_bytes(const HighScoreEntry* tables, uint8_t* bytes)
{
    std::memset(bytes, 0, HIGH_SCORE_FILE_BYTES);
    for (int k = 0; k < HIGH_SCORE_TABLES * HIGH_SCORE_ROWS; k++) {
        uint8_t* entry = bytes + size_t(k) * HIGH_SCORE_ENTRY_BYTES;
        uint32_t score = uint32_t(tables[k].score);
        for (int i = 0; i < 4; i++) entry[i] = uint8_t(score >> (8 * i));
        std::memcpy(entry + 4, tables[k].name, strnlen(tables[k].name, HIGH_SCORE_NAME_SIZE - 1));
    }
}

void highscores_from_bytes(const uint8_t* bytes, HighScoreEntry* tables)
{
    for (int k = 0; k < HIGH_SCORE_TABLES * HIGH_SCORE_ROWS; k++) {
        const uint8_t* entry = bytes + size_t(k) * HIGH_SCORE_ENTRY_BYTES;
        std::memset(&tables[k], 0, sizeof tables[k]);
        tables[k].score = score_at(entry);
        const char* name = reinterpret_cast<const char*>(entry + 4);
        // Copying ends at the name's zero, so stray bytes after it in the file do not reach the
        // tables.
        std::memcpy(tables[k].name, name, strnlen(name, HIGH_SCORE_NAME_SIZE - 1));
    }
}

bool highscores_may_save()
{
    return player_file_may_save(g_highscores_path);
}

int highscores_save()
{
    if (!highscores_may_save()) return -1;
    std::vector<uint8_t> bytes(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, bytes.data());
    return atomic_file_write(g_highscores_path.c_str(), bytes.data(), bytes.size());
}

int highscores_load()
{
    // Has to come first: each early return below leaves these default rows as the loaded result.
    highscores_reset();
    std::string bytes;
    if (g_highscores_path.empty() ||
        player_file_load(g_highscores_path.c_str(), HIGH_SCORE_FILE_BYTES, &bytes, INSTEAD) != PlayerFileFound::Read)
        return 0;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    std::string why;
    // The length is tested before the content because highscores_fault reads to the end of the
    // last entry without a size.
    if (bytes.size() < HIGH_SCORE_FILE_BYTES)
        why = "under 7920 bytes";
    else
        why = highscores_fault(data);
    if (!why.empty()) {
        // The damaged file goes aside before a later save could write over it.
        player_file_set_aside(g_highscores_path.c_str(), why, INSTEAD);
        return 0;
    }
    highscores_from_bytes(data, g_high_scores);
    tables_sort(win_resolve_path(g_highscores_path.c_str()));
    return 1;
}

// The result lives until the next call, which overwrites it, so copy it before converting a second
// text. The explicit letter range keeps the outcome free of the locale.
const char* text_to_upper(const char* text)
{
    static char upper[512];
    size_t length = strnlen(text, sizeof upper - 1);
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        upper[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    upper[length] = 0;
    return upper;
}
