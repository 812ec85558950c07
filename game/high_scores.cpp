#include "game/high_scores.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/atomic_file.h"
#include "game/game_paths.h"
#include "media/text/bitmap_font.h"
#include "platform/win32/win_files.h"

HighScoreEntry g_high_scores[HIGH_SCORE_TABLES * HIGH_SCORE_ROWS];
int g_score_table_shown = 0;

namespace {

// A whole game of the data set played well scores some 4.7 million: the
// default rows run from just above it down to a tenth of it.
constexpr int RESET_TOP_SCORE = 5000000;
constexpr int RESET_STEP = 500000;

void entry_set(HighScoreEntry* entry, int score, const char* name)
{
    std::memset(entry, 0, sizeof *entry);
    entry->score = score;
    size_t length = strnlen(name, HIGH_SCORE_NAME_SIZE - 1);
    std::memcpy(entry->name, name, length);
}

bool name_character(unsigned char c) { return c == ' ' || (c != 0 && std::strchr(FONT_LIST_MENU, c)); }

// The reason a damaged file cannot be kept: said on stderr, the file moved
// aside and the tables reset.
void start_afresh(const std::string& why)
{
    std::fprintf(stderr, "%s is damaged (%s): kept as %s.damaged; the high scores start afresh\n",
                 g_highscores_path.c_str(), why.c_str(), g_highscores_path.c_str());
    damaged_file_keep(g_highscores_path.c_str());
    highscores_reset();
}

}  // namespace

std::string highscores_fault(const uint8_t* bytes)
{
    for (int t = 0; t < HIGH_SCORE_TABLES; t++) {
        int64_t above = INT64_MAX;
        for (int r = 0; r < HIGH_SCORE_ROWS; r++) {
            const uint8_t* entry = bytes + size_t(t * HIGH_SCORE_ROWS + r) * HIGH_SCORE_ENTRY_BYTES;
            const std::string where = "table " + std::to_string(t + 1) + " row " + std::to_string(r + 1);
            const int32_t score = int32_t(uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 |
                                          uint32_t(entry[3]) << 24);
            if (score < 0) return where + ": negative score";
            if (score > above) return where + ": score above the row before";
            above = score;
            const uint8_t* name = entry + 4;
            const void* end = std::memchr(name, 0, HIGH_SCORE_NAME_SIZE);
            if (!end) return where + ": name without an end";
            for (const uint8_t* c = name; c != end; c++)
                if (!name_character(*c)) return where + ": name with a character the fonts lack";
        }
    }
    return std::string();
}

void highscores_reset()
{
    for (int t = 0; t < HIGH_SCORE_TABLES; t++)
        for (int r = 0; r < HIGH_SCORE_ROWS; r++)
            entry_set(&g_high_scores[t * HIGH_SCORE_ROWS + r], RESET_TOP_SCORE - RESET_STEP * r, "Q.E.V.");
}

int highscores_insert(int table, int score, const char* name)
{
    if (table < 0 || table >= HIGH_SCORE_TABLES) return -1;
    HighScoreEntry* rows = &g_high_scores[table * HIGH_SCORE_ROWS];
    int row = 0;
    while (row < HIGH_SCORE_ROWS && rows[row].score >= score) row++;
    if (row == HIGH_SCORE_ROWS) return -1;
    std::memmove(&rows[row + 1], &rows[row], sizeof(HighScoreEntry) * (HIGH_SCORE_ROWS - 1 - row));
    entry_set(&rows[row], score, name);
    return row;
}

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
        uint32_t score = uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 |
                         uint32_t(entry[3]) << 24;
        std::memset(&tables[k], 0, sizeof tables[k]);
        tables[k].score = int32_t(score);
        const char* name = reinterpret_cast<const char*>(entry + 4);
        std::memcpy(tables[k].name, name, strnlen(name, HIGH_SCORE_NAME_SIZE - 1));
    }
}

int highscores_save()
{
    if (g_highscores_path.empty()) return -1;
    std::vector<uint8_t> bytes(HIGH_SCORE_FILE_BYTES);
    highscores_to_bytes(g_high_scores, bytes.data());
    return atomic_file_write(g_highscores_path.c_str(), bytes.data(), bytes.size());
}

int highscores_load()
{
    FILE* file = win_fopen(g_highscores_path.c_str(), "rb");
    if (!file) {
        highscores_reset();
        return 0;
    }
    std::vector<uint8_t> bytes(HIGH_SCORE_FILE_BYTES + 1);
    size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (size != HIGH_SCORE_FILE_BYTES) {
        start_afresh(size < HIGH_SCORE_FILE_BYTES ? "under 7920 bytes" : "over 7920 bytes");
        return 0;
    }
    if (const std::string why = highscores_fault(bytes.data()); !why.empty()) {
        start_afresh(why);
        return 0;
    }
    highscores_from_bytes(bytes.data(), g_high_scores);
    return 1;
}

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
