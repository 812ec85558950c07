// The six high-score tables of ten rows, one per game mode, and their file:
// 7,920 bytes of 132-byte entries {i32 score LE, 128-byte name}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int HIGH_SCORE_TABLES = 6;
constexpr int HIGH_SCORE_ROWS = 10;
constexpr int HIGH_SCORE_NAME_SIZE = 128;
constexpr int HIGH_SCORE_ENTRY_BYTES = 4 + HIGH_SCORE_NAME_SIZE;
constexpr size_t HIGH_SCORE_FILE_BYTES = size_t(HIGH_SCORE_TABLES) * HIGH_SCORE_ROWS * HIGH_SCORE_ENTRY_BYTES;

struct HighScoreEntry {
    int32_t score;
    char name[HIGH_SCORE_NAME_SIZE];  // zero-terminated, zero-filled after the name
};

// Table t row r at t x 10 + r; row 0 is the best.
extern HighScoreEntry g_high_scores[HIGH_SCORE_TABLES * HIGH_SCORE_ROWS];
extern int g_score_table_shown;  // the table the high-score screen shows, 0..5

// Every table: 250,000 down to 25,000 in steps of 25,000, named "Q.E.V.".
void highscores_reset();

// Puts the score in table t below every row it does not beat (a tie goes
// below); returns the row, or -1 when it beats no row (nothing changes).
// Names longer than 127 bytes are cut.
int highscores_insert(int table, int score, const char* name);

// Test-only: called by highscores_insert when the rows below the new one
// have moved down and the new row is not yet written; null in the program.
extern void (*g_highscores_insert_hook)();

// Writes g_high_scores to g_highscores_path, replacing the file whole.
// Returns 0, or -1 when the old file was kept or this run saves no scores
// (highscores_may_save).
int highscores_save();

// Whether this run saves the scores: there is a saves folder that can be
// written, and the file at g_highscores_path is not one that the load had to
// leave as it was (not a file, unreadable, or damaged and impossible to move
// aside). The load said so on stderr.
bool highscores_may_save();

// Reads g_highscores_path. A missing file loads as the reset tables and
// gives 0. A file the tables cannot be read from (not 7,920 bytes, or with
// a fault that highscores_fault finds) is moved aside as
// "highscores.dat.damaged" (".damaged2"... when that name is taken), said on
// stderr, and also loads as the reset tables. Rows out of order in a table
// are sorted, with one line on stderr. A good file gives 1.
int highscores_load();

// What makes the tables of a file of 7,920 bytes unreadable, or empty when
// nothing does: a name without its zero within 128 bytes or a negative
// score. Any other byte is a name's character: the fonts skip those they
// lack.
std::string highscores_fault(const uint8_t* bytes);

// The tables as file bytes, and back (size must be the file size; each name
// keeps at most 127 bytes, zero-filled after them).
void highscores_to_bytes(const HighScoreEntry* tables, uint8_t* bytes);
void highscores_from_bytes(const uint8_t* bytes, HighScoreEntry* tables);

// A copy in a static buffer with "a".."z" in capitals, every other byte as
// it was; at most 511 bytes are kept.
const char* text_to_upper(const char* text);
