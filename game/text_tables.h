// The language text tables: the numbered interface texts (g_texts, with
// ui_text), the help screen's lines and the list of languages. Files may be
// plain or packed ("zzz", "zzw"); bytes are Latin-1 and pass unchanged.
#pragma once

#include <cstddef>
#include <string>

#include "game/front_end_values.h"
#include "script/text_stream.h"

constexpr int HELP_TEXT_CAPACITY = 1024;
constexpr int TEXT_ENTRY_SIZE = 512;  // every entry and help line keeps at most 511 bytes
constexpr int LANGUAGE_CAPACITY = 32;
constexpr int LANGUAGE_NAME_SIZE = 256;

extern char* g_help_texts[HELP_TEXT_CAPACITY];
extern int g_help_text_count;
extern char g_languages[LANGUAGE_CAPACITY][LANGUAGE_NAME_SIZE];
extern int g_language_count;

// Reads "data/Textes<N>.txt": entries in double quotes, blanks inside an
// entry folded to one space; the entry "END" ends the table and is counted.
// Stops at the end of the file and at 256 entries; entries are cut at 511
// bytes; a missing file, or one that is not 8-bit text (UTF-16), gives an
// empty table. The old entries are freed first. Returns what is wrong with
// the file, or empty: the table's own reason when "END" is not stored
// (missing, UTF-16, more entries than the table holds, the file ends first),
// else the first entry that had to be cut.
std::string texts_load(const char* path);

// Reads "data/Aide<N>.txt": one entry per line (CR, LF or CR LF), up to a line
// "END" (not stored), the end of the file or 1,024 lines; lines are cut at
// 511 bytes. The old lines are freed first. Returns what is wrong with the
// file as texts_load does (no "END" line, more lines than the table holds,
// the first line cut), or empty.
std::string help_texts_load(const char* path);

void texts_free();
void help_texts_free();

// Reads a count and that many names (at most 32, each cut at 255 bytes); the
// count becomes the number of names read.
void languages_load(const char* path);

// Opens a text file that may be packed into a stream over a heap buffer; 0
// (and an empty stream) when it cannot be read, with why in *fault when given.
int text_stream_open(TextStream* stream, const char* path, std::string* fault = nullptr);

// The next blank-delimited token (cut at size - 1 bytes) into destination;
// returns its length, or -1 at the end of the text (destination untouched).
// Each CR passed counts a line.
int text_stream_scan(TextStream* stream, char* destination, int size);

// Frees the stream's text.
void text_stream_close(TextStream* stream);

// True when the token's length bytes hold exactly one double quote.
bool text_token_one_quote(const char* token, size_t length);
