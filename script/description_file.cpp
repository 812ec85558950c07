#include "script/description_file.h"

#include "script/script_limits.h"
#include "script/script_program.h"
#include "script/script_text.h"

#include "engine/core/helpers.h"
#include "media/packed_block.h"
#include "platform/win32/win_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ScriptProgram* g_script_program = nullptr;
int g_schema_rect_origin_x = 0;
int g_schema_rect_origin_y = 0;
float g_schema_rect_divisor = 1.0f;

namespace {

struct KeywordRow {
    const char* keyword;
    int row;
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void sort_longest_first(KeywordRow* rows, int n)
{
    std::stable_sort(rows, rows + n, [](const KeywordRow& a, const KeywordRow& b) {
        return std::strlen(a.keyword) > std::strlen(b.keyword);
    });
}

const char* skip_blanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

// One "%d": blanks, an optional sign and digits; saturates instead of
// overflowing.
bool scan_int(const char** p, int32_t* out)
{
    const char* start = skip_blanks(*p);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    if (end == start)
        return false;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    *out = static_cast<int32_t>(value);
    *p = end;
    return true;
}

bool scan_float(const char** p, float* out)
{
    const char* start = skip_blanks(*p);
    char* end = nullptr;
    float value = std::strtof(start, &end);
    if (end == start)
        return false;
    *out = value;
    *p = end;
    return true;
}

// Reads a pattern in which each 'f' is a float (written to the next output
// as soon as it is read) and every other character must match exactly.
void scan_floats(const char* text, const char* pattern, float* const* outputs)
{
    const char* p = text;
    int next = 0;
    for (const char* q = pattern; *q; q++) {
        if (*q == 'f') {
            if (!scan_float(&p, outputs[next++]))
                return;
        } else if (*p++ != *q) {
            return;
        }
    }
}

float* record_words(SpriteQuad* records, int n)
{
    unsigned char* base = reinterpret_cast<unsigned char*>(records);
    return reinterpret_cast<float*>(base + static_cast<size_t>(n) * SCHEMA_RECORD_WORDS * 4);
}

void store_value(const SchemaEntry& entry, const char* line, const char* value, int n)
{
    switch (entry.kind) {
    case SchemaKind::String: {
        if (!entry.text_destination)
            return;
        const char* quoted = text_quoted(line);
        size_t length = std::strlen(quoted);
        char* copy = static_cast<char*>(std::malloc(length + 1));
        std::memcpy(copy, quoted, length + 1);
        // A field set again replaces the text it held.
        std::free(entry.text_destination[n]);
        entry.text_destination[n] = copy;
        return;
    }
    case SchemaKind::Int:
        if (entry.int_destination) {
            const char* p = value;
            scan_int(&p, &entry.int_destination[n]);
        }
        return;
    case SchemaKind::Rect: {
        if (!entry.record_destination)
            return;
        float* w = record_words(entry.record_destination, n);
        float* const outputs[] = {&w[4], &w[5], &w[6], &w[7]};
        scan_floats(value, "(f,f),(f,f)", outputs);
        w[6] -= static_cast<float>(g_schema_rect_origin_x);
        w[7] -= static_cast<float>(g_schema_rect_origin_y);
        for (int i = 4; i < 8; i++)
            w[i] /= g_schema_rect_divisor;
        int32_t one = 1;
        std::memcpy(&w[8], &one, 4);
        return;
    }
    case SchemaKind::Vector4: {
        if (!entry.float_destination)
            return;
        float* v = entry.float_destination + 4 * static_cast<size_t>(n);
        float* const outputs[] = {&v[0], &v[1], &v[2], &v[3]};
        scan_floats(value, "(f,f,f,f)", outputs);
        return;
    }
    case SchemaKind::Color: {
        if (!entry.record_destination)
            return;
        float* w = record_words(entry.record_destination, n);
        float* const outputs[] = {&w[0], &w[1], &w[2], &w[3]};
        scan_floats(value, "(f,f,f,f)", outputs);
        return;
    }
    case SchemaKind::IntList: {
        if (!entry.int_destination || !std::strchr(value, ','))
            return;
        int32_t* row = entry.int_destination + static_cast<size_t>(n) * SCHEMA_INT_LIST_ROW;
        const char* p = value;
        int count = 0;
        // At most 31 values, so that the closing -1 stays inside the row.
        while (count < SCHEMA_INT_LIST_ROW - 1 && scan_int(&p, &row[count])) {
            count++;
            p = skip_blanks(p);
            if (*p != ',')
                break;
            p++;
        }
        row[count] = -1;
        return;
    }
    default:
        return;
    }
}

void read_line(TextStream* stream, char* line)
{
    line[0] = 0;
    text_stream_read_line(stream, line, SCHEMA_LINE);
}

void cut_comment(char* line)
{
    char* hash = std::strchr(line, '#');
    if (hash)
        *hash = 0;
}

// Reads field lines up to the line holding '}' (included); n < 0 stores nothing.
void read_fields(TextStream* stream, const SchemaEntry* schema, const KeywordRow* fields, int field_count,
                 const KeywordRow* subs, int sub_count, int n)
{
    char line[SCHEMA_LINE];
    bool closed = false;
    while (!text_stream_at_end(stream) && !closed) {
        read_line(stream, line);
        closed = text_has_close_brace(line) != 0;
        cut_comment(line);
        bool opened_sub = false;
        for (int i = 0; i < sub_count; i++) {
            if (!text_contains(line, subs[i].keyword))
                continue;
            const char* colon = std::strchr(line, ':');
            int32_t index = 0;
            if (colon) {
                const char* p = colon + 1;
                scan_int(&p, &index);
            }
            schema_read_sub_block(stream, schema, subs[i].row, subs[i].keyword, index);
            opened_sub = true;
            break;
        }
        if (opened_sub)
            continue;
        for (int i = 0; i < field_count; i++) {
            if (!text_starts_with_compact(line, fields[i].keyword))
                continue;
            const char* equal = std::strchr(line, '=');
            if (equal && n >= 0)
                store_value(schema[fields[i].row], line, equal + 1, n);
            break;
        }
    }
}

void skip_to_open_brace(TextStream* stream, char* line)
{
    while (!text_stream_at_end(stream) && !text_has_open_brace(line))
        read_line(stream, line);
}

} // namespace

void schema_read_sub_block(TextStream* stream, const SchemaEntry* schema, int row, const char* keyword, int n)
{
    (void)keyword;
    KeywordRow fields[SCHEMA_MAX_SUB_FIELDS];
    int field_count = 0;
    for (int r = row + 1; schema[r].kind != SchemaKind::End && schema[r].kind != SchemaKind::SubBlockEnd; r++)
        if (field_count < SCHEMA_MAX_SUB_FIELDS && schema[r].keyword)
            fields[field_count++] = KeywordRow{schema[r].keyword, r};
    int count = schema[row].count > 0 ? schema[row].count : 1;
    char line[SCHEMA_LINE];
    line[0] = 0;
    skip_to_open_brace(stream, line);
    read_fields(stream, schema, fields, field_count, nullptr, 0, n >= 0 && n < count ? n : -1);
}

void schema_read_block(TextStream* stream, const SchemaEntry* schema, int row, const char* keyword)
{
    (void)keyword;
    KeywordRow fields[SCHEMA_MAX_FIELDS];
    KeywordRow subs[SCHEMA_MAX_SUB_BLOCKS];
    int field_count = 0;
    int sub_count = 0;
    for (int r = row + 1; schema[r].kind != SchemaKind::End && schema[r].kind != SchemaKind::BlockEnd; r++) {
        if (schema[r].kind == SchemaKind::SubBlock) {
            if (sub_count < SCHEMA_MAX_SUB_BLOCKS && schema[r].keyword)
                subs[sub_count++] = KeywordRow{schema[r].keyword, r};
            while (schema[r + 1].kind != SchemaKind::End && schema[r].kind != SchemaKind::SubBlockEnd)
                r++;
            continue;
        }
        if (field_count < SCHEMA_MAX_FIELDS && schema[r].keyword)
            fields[field_count++] = KeywordRow{schema[r].keyword, r};
    }
    sort_longest_first(fields, field_count);
    sort_longest_first(subs, sub_count);
    char line[SCHEMA_LINE];
    read_line(stream, line);
    skip_to_open_brace(stream, line);
    read_fields(stream, schema, fields, field_count, subs, sub_count, 0);
}

void script_text_read(const SchemaEntry* schema, const char* text, uint32_t size)
{
    KeywordRow top[SCHEMA_MAX_TOP_ROWS];
    int top_count = 0;
    for (int r = 0; schema[r].kind != SchemaKind::End; r++)
        if ((schema[r].kind == SchemaKind::Block || schema[r].kind == SchemaKind::Code) && schema[r].keyword &&
            schema[r].keyword[0] && top_count < SCHEMA_MAX_TOP_ROWS)
            top[top_count++] = KeywordRow{schema[r].keyword, r};
    sort_longest_first(top, top_count);

    TextStream stream;
    stream.data = text;
    stream.end = size;
    char token[SCHEMA_LINE];
    while (!text_stream_at_end(&stream)) {
        while (stream.position < stream.end && is_space(text[stream.position])) {
            if (text[stream.position] == '\r')
                stream.line++;
            stream.position++;
        }
        int length = 0;
        while (stream.position < stream.end && !is_space(text[stream.position])) {
            if (length < SCHEMA_LINE - 1)
                token[length++] = text[stream.position];
            stream.position++;
        }
        token[length] = 0;
        char delimiter = 0;
        if (stream.position < stream.end) {
            delimiter = text[stream.position++];
            if (delimiter == '\r')
                stream.line++;
        }
        if (text_stream_at_end(&stream))
            break;
        if (std::strchr(token, '#')) {
            if (delimiter != '\r') {
                char rest[SCHEMA_LINE];
                text_stream_read_line(&stream, rest, sizeof(rest));
            }
            continue;
        }
        if (length == 0)
            continue;
        for (int i = 0; i < top_count; i++) {
            if (!text_contains(token, top[i].keyword))
                continue;
            if (schema[top[i].row].kind == SchemaKind::Code) {
                if (g_script_program) {
                    g_script_program->compile_block(&stream);
                } else {
                    // Without a program the block is still read past.
                    ScriptProgram discarded;
                    discarded.compile_block(&stream);
                }
            } else {
                schema_read_block(&stream, schema, top[i].row, top[i].keyword);
            }
            break;
        }
    }
}

// A packed text announcing more than PACKED_TEXT_MAX bytes is damaged: it is
// refused before anything is allocated for it.
static bool packed_size_acceptable(const char* path)
{
    FILE* file = win_fopen(path, "rb");
    if (!file)
        return false;
    unsigned char head[12] = {};
    size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    if (got < 12 || !packed_text_is_packed(head, got))
        return true;
    uint32_t unpacked = static_cast<uint32_t>(head[4]) | static_cast<uint32_t>(head[5]) << 8 |
                        static_cast<uint32_t>(head[6]) << 16 | static_cast<uint32_t>(head[7]) << 24;
    return unpacked <= PACKED_TEXT_MAX;
}

char* script_file_text(const char* path, size_t* size)
{
    *size = 0;
    if (!packed_size_acceptable(path))
        return nullptr;
    char* text = packed_text_load(path, size);
    if (text && *size > PACKED_TEXT_MAX)
        *size = PACKED_TEXT_MAX;
    return text;
}

void script_file_read(const SchemaEntry* schema, const char* path)
{
    size_t size = 0;
    char* text = script_file_text(path, &size);
    if (!text)
        return;
    script_text_read(schema, text, static_cast<uint32_t>(size));
    std::free(text);
}
