/*
 * Loads the interface texts, the help lines and the language list from text files into global
 * tables. Each loader empties its table, opens a stream that owns the file's text, cuts that text
 * into tokens or lines, stores copies and closes the stream, so no entry points into the freed
 * text. The interface and help loaders return what is wrong as a sentence, while languages_load
 * just leaves a shorter or empty list.
 */
#include "game/text_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/editor_state.h"
#include "media/packed_block.h"

char* g_help_texts[HELP_TEXT_CAPACITY] = {};
int g_help_text_count = 0;
char g_languages[LANGUAGE_CAPACITY][LANGUAGE_NAME_SIZE] = {};
int g_language_count = 0;

namespace {

// The word of the level banner, also the prefix of the editor's level names.
constexpr int LEVEL_WORD_TEXT = 27;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends the first n bytes of text (up to a zero byte) and one space,
// keeping the entry within TEXT_ENTRY_SIZE.
void entry_append(char* entry, const char* text, size_t n)
{
    size_t length = std::strlen(entry);
    // The length never passes 511, so the room left cannot go below 0. In a full entry n is 0 and
    // no space is added, which leaves the last byte for the terminator.
    n = strnlen(text, std::min(n, TEXT_ENTRY_SIZE - 1 - length));
    std::memcpy(entry + length, text, n);
    length += n;
    if (length < TEXT_ENTRY_SIZE - 1) entry[length++] = ' ';
    entry[length] = 0;
}

// The next blank-delimited token, whole, as a span of the stream's text;
// false at the end of the text. Each CR passed counts a line.
bool token_next(TextStream* stream, const char** token, size_t* length)
{
    const char* text = stream->data;
    while (stream->position < stream->end && is_blank(text[stream->position])) {
        if (text[stream->position] == '\r') stream->line++;
        stream->position++;
    }
    if (stream->position >= stream->end) return false;
    const uint32_t start = stream->position;
    while (stream->position < stream->end && !is_blank(text[stream->position])) stream->position++;
    *token = text + start;
    *length = stream->position - start;
    // Steps over the one blank that ended the token. A CR counted here is behind the position, so
    // the next call does not count it twice.
    if (stream->position < stream->end) {
        if (text[stream->position] == '\r') stream->line++;
        stream->position++;
    }
    return true;
}

// A text table is 8-bit text: what says otherwise, or empty.
std::string encoding_fault(const TextStream& stream)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data);
    // The byte order marks are looked for first because they name the fault exactly; UTF-16
    // without a mark is mostly given away by the zero bytes searched for next.
    if (stream.end >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return "UTF-16 text: the game reads its texts as 8-bit (Latin-1) text";
    if (const void* zero = std::memchr(bytes, 0, stream.end))
        return "a zero byte at byte " + std::to_string(static_cast<const uint8_t*>(zero) - bytes) +
               ": the game reads its texts as 8-bit (Latin-1) text, not UTF-16";
    return std::string();
}

// Opens the table's file and checks its encoding; false, with the fault,
// when there is nothing to read.
bool table_open(TextStream* stream, const char* path, std::string* fault)
{
    if (!text_stream_open(stream, path, fault)) return false;
    *fault = encoding_fault(*stream);
    if (fault->empty()) return true;
    // The stream is closed here on a bad encoding, so callers close it only after a true result.
    text_stream_close(stream);
    return false;
}

std::string cut_fault(const char* what, int index, size_t length)
{
    return std::string(what) + " " + std::to_string(index) + " holds " + std::to_string(length) +
           " characters: shown cut to " + std::to_string(TEXT_ENTRY_SIZE - 1);
}

char* entry_new(const char* text, size_t length)
{
    char* entry = static_cast<char*>(std::calloc(TEXT_ENTRY_SIZE, 1));
    // At most 511 bytes are copied into 512 zeroed ones, so the entry is always terminated.
    std::memcpy(entry, text, length < TEXT_ENTRY_SIZE ? length : TEXT_ENTRY_SIZE - 1);
    return entry;
}

void table_free(char** entries, int capacity)
{
    // Goes over the whole capacity, not the count: unused slots are null, which free ignores.
    for (int i = 0; i < capacity; i++) {
        std::free(entries[i]);
        entries[i] = nullptr;
    }
}

// One line ended by CR, LF or CR LF; false at the end of the text.
bool help_line_read(TextStream* stream, const char** line, size_t* length)
{
    if (stream->position >= stream->end) return false;
    const char* text = stream->data;
    uint32_t start = stream->position;
    uint32_t at = start;
    while (at < stream->end && text[at] != '\r' && text[at] != '\n') at++;
    *line = text + start;
    *length = at - start;
    if (at < stream->end) {
        if (text[at] == '\r') {
            stream->line++;
            // CR LF is one line end, so an empty line between two texts still yields an entry of
            // length 0. Only a CR adds to the stream's line count.
            if (at + 1 < stream->end && text[at + 1] == '\n') at++;
        }
        at++;
    }
    stream->position = at;
    return true;
}

}  // namespace

int text_stream_open(TextStream* stream, const char* path, std::string* fault)
{
    *stream = TextStream{};
    size_t size = 0;
    char* text = packed_text_load(path, &size, fault);
    if (!text) return 0;
    // The stream now owns the buffer, and text_stream_close must free it.
    stream->data = text;
    stream->end = uint32_t(size);
    return 1;
}

int text_stream_scan(TextStream* stream, char* destination, int size)
{
    const char* token;
    size_t length;
    if (!token_next(stream, &token, &length)) return -1;
    // The rest of a token that is cut is lost: token_next has already moved past it, so the next
    // call starts at the following token. The size must be at least 1 to hold the terminator.
    if (length > size_t(size - 1)) length = size_t(size - 1);
    std::memcpy(destination, token, length);
    destination[length] = 0;
    return int(length);
}

void text_stream_close(TextStream* stream)
{
    std::free(const_cast<char*>(stream->data));
    *stream = TextStream{};
}

bool text_token_one_quote(const char* token, size_t length)
{
    // One quote means that a text opens or closes here: "Play has one and again" has one, while a
    // single word with both its quotes has two and is complete.
    return std::count(token, token + length, '"') == 1;
}

std::string texts_load(const char* path)
{
    texts_free();
    TextStream stream;
    std::string fault;
    if (!table_open(&stream, path, &fault)) return fault;
    std::string cut;
    bool ended = false;
    const char* token;
    size_t length;
    while (!ended && token_next(&stream, &token, &length)) {
        // Tested only once another token is found, so a table whose last slot takes "END" is not
        // reported as too long.
        if (g_text_count == UI_TEXT_CAPACITY) {
            fault = "more than " + std::to_string(UI_TEXT_CAPACITY) + " entries before \"END\" (the table holds " +
                    std::to_string(UI_TEXT_CAPACITY) + ")";
            break;
        }
        char* entry = static_cast<char*>(std::calloc(TEXT_ENTRY_SIZE, 1));
        // Counts the entry's length before any cut, with both quotes and one blank per join. A
        // text of 511 characters gives 513 and fits; 514 is the first length reported as cut.
        size_t whole = length;
        // The first byte is dropped as the opening quote. For "Play again" the entry grows from
        // Play to Play again" with a space after each token, and the cut at the closing quote
        // below also removes the last space.
        entry_append(entry, token + (length > 0), length - (length > 0));
        if (text_token_one_quote(token, length)) {
            while (token_next(&stream, &token, &length)) {
                entry_append(entry, token, length);
                whole += 1 + length;
                if (text_token_one_quote(token, length)) break;
            }
        }
        if (char* quote = std::strchr(entry, '"')) *quote = 0;
        // Without its two quotes.
        if (whole > TEXT_ENTRY_SIZE + 1 && cut.empty()) cut = cut_fault("entry", g_text_count, whole - 2);
        // Stored before the test for END, so that entry is counted too.
        g_texts[g_text_count++] = entry;
        ended = std::strcmp(entry, "END") == 0;
    }
    if (fault.empty() && !ended)
        fault = g_text_count == 0 ? "no \"END\" entry: the file holds no entry"
                                  : "no \"END\" entry: the file ends after " + std::to_string(g_text_count) +
                                        " entries";
    text_stream_close(&stream);
    // Copied, not pointed at, because the next texts_free releases the entry.
    std::snprintf(g_level_name_prefix, sizeof g_level_name_prefix, "%s", ui_text(LEVEL_WORD_TEXT));
    return fault.empty() ? cut : fault;
}

std::string help_texts_load(const char* path)
{
    help_texts_free();
    TextStream stream;
    std::string fault;
    if (!table_open(&stream, path, &fault)) return fault;
    std::string cut;
    bool ended = false;
    const char* line;
    size_t length;
    while (help_line_read(&stream, &line, &length)) {
        // The line must be exactly these three bytes; with a blank after it, it is stored as help
        // text. Testing this before the capacity lets a full table still end properly.
        if (length == 3 && std::memcmp(line, "END", 3) == 0) {
            ended = true;
            break;
        }
        if (g_help_text_count == HELP_TEXT_CAPACITY) {
            fault = "more than " + std::to_string(HELP_TEXT_CAPACITY) + " lines before \"END\": the rest is left out";
            break;
        }
        // Lines are numbered from 1 in the message, whereas texts_load numbers entries from 0, as
        // the table does.
        if (length >= TEXT_ENTRY_SIZE && cut.empty()) cut = cut_fault("line", g_help_text_count + 1, length);
        g_help_texts[g_help_text_count++] = entry_new(line, length);
    }
    if (fault.empty() && !ended) fault = "no \"END\" line: the file may be cut short";
    text_stream_close(&stream);
    return fault.empty() ? cut : fault;
}

void texts_free()
{
    table_free(g_texts, UI_TEXT_CAPACITY);
    g_text_count = 0;
}

void help_texts_free()
{
    table_free(g_help_texts, HELP_TEXT_CAPACITY);
    g_help_text_count = 0;
}

void languages_load(const char* path)
{
    // The names lie in a fixed array, so nothing is freed; resetting the count is enough to drop
    // the old ones.
    g_language_count = 0;
    TextStream stream;
    if (!text_stream_open(&stream, path)) return;
    char token[LANGUAGE_NAME_SIZE];
    if (text_stream_scan(&stream, token, 16) >= 0) {
        // A first token that is no number gives 0 and so an empty list. A count of 3 followed by
        // two names gives 2, as the loop stops at the end of the text.
        long listed = std::strtol(token, nullptr, 10);
        while (g_language_count < listed && g_language_count < LANGUAGE_CAPACITY &&
               text_stream_scan(&stream, token, sizeof token) >= 0)
            std::memcpy(g_languages[g_language_count++], token, sizeof token);
    }
    text_stream_close(&stream);
}
