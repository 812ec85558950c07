#include "game/text_tables.h"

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

// Appends text and one space, keeping the entry within TEXT_ENTRY_SIZE.
void entry_append(char* entry, const char* text)
{
    size_t length = std::strlen(entry);
    size_t room = TEXT_ENTRY_SIZE - 1 - length;
    size_t n = strnlen(text, room);
    std::memcpy(entry + length, text, n);
    length += n;
    if (length < TEXT_ENTRY_SIZE - 1) entry[length++] = ' ';
    entry[length] = 0;
}

char* entry_new(const char* text, size_t length)
{
    char* entry = static_cast<char*>(std::calloc(TEXT_ENTRY_SIZE, 1));
    std::memcpy(entry, text, length < TEXT_ENTRY_SIZE ? length : TEXT_ENTRY_SIZE - 1);
    return entry;
}

void table_free(char** entries, int capacity)
{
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
            if (at + 1 < stream->end && text[at + 1] == '\n') at++;
        }
        at++;
    }
    stream->position = at;
    return true;
}

}  // namespace

int text_stream_open(TextStream* stream, const char* path)
{
    *stream = TextStream{};
    size_t size = 0;
    char* text = packed_text_load(path, &size);
    if (!text) return 0;
    stream->data = text;
    stream->end = uint32_t(size);
    return 1;
}

int text_stream_scan(TextStream* stream, char* destination, int size)
{
    const char* text = stream->data;
    while (stream->position < stream->end && is_blank(text[stream->position])) {
        if (text[stream->position] == '\r') stream->line++;
        stream->position++;
    }
    if (stream->position >= stream->end) return -1;
    uint32_t start = stream->position;
    while (stream->position < stream->end && !is_blank(text[stream->position])) stream->position++;
    size_t length = stream->position - start;
    if (length > size_t(size - 1)) length = size_t(size - 1);
    std::memcpy(destination, text + start, length);
    destination[length] = 0;
    if (stream->position < stream->end) {
        if (text[stream->position] == '\r') stream->line++;
        stream->position++;
    }
    return int(length);
}

void text_stream_close(TextStream* stream)
{
    std::free(const_cast<char*>(stream->data));
    *stream = TextStream{};
}

bool text_token_one_quote(const char* token)
{
    int quotes = 0;
    for (const char* c = token; *c; c++) quotes += *c == '"';
    return quotes == 1;
}

void texts_load(const char* path)
{
    texts_free();
    TextStream stream;
    if (!text_stream_open(&stream, path)) return;
    char token[TEXT_ENTRY_SIZE];
    while (g_text_count < UI_TEXT_CAPACITY && text_stream_scan(&stream, token, sizeof token) >= 0) {
        char* entry = static_cast<char*>(std::calloc(TEXT_ENTRY_SIZE, 1));
        entry_append(entry, token[0] ? token + 1 : token);
        if (text_token_one_quote(token)) {
            while (text_stream_scan(&stream, token, sizeof token) >= 0) {
                entry_append(entry, token);
                if (text_token_one_quote(token)) break;
            }
        }
        if (char* quote = std::strchr(entry, '"')) *quote = 0;
        g_texts[g_text_count++] = entry;
        if (std::strcmp(entry, "END") == 0) break;
    }
    text_stream_close(&stream);
    std::snprintf(g_level_name_prefix, sizeof g_level_name_prefix, "%s", ui_text(LEVEL_WORD_TEXT));
}

void help_texts_load(const char* path)
{
    help_texts_free();
    TextStream stream;
    if (!text_stream_open(&stream, path)) return;
    const char* line;
    size_t length;
    while (g_help_text_count < HELP_TEXT_CAPACITY && help_line_read(&stream, &line, &length)) {
        if (length == 3 && std::memcmp(line, "END", 3) == 0) break;
        g_help_texts[g_help_text_count++] = entry_new(line, length);
    }
    text_stream_close(&stream);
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
    g_language_count = 0;
    TextStream stream;
    if (!text_stream_open(&stream, path)) return;
    char token[LANGUAGE_NAME_SIZE];
    if (text_stream_scan(&stream, token, 16) >= 0) {
        long listed = std::strtol(token, nullptr, 10);
        while (g_language_count < listed && g_language_count < LANGUAGE_CAPACITY &&
               text_stream_scan(&stream, token, sizeof token) >= 0)
            std::memcpy(g_languages[g_language_count++], token, sizeof token);
    }
    text_stream_close(&stream);
}
