// Keyword description files: blocks of KEY=value lines, indexed sub-blocks,
// and code blocks handed to the script compiler. A caller describes what it
// wants from a file with a schema table.
#pragma once

#include "script/text_stream.h"

#include <cstddef>
#include <cstdint>

class ScriptProgram;
struct SpriteQuad;  // nine 32-bit words: r, g, b, a, x0, y0, x1, y1 (floats), texture id (int)

enum class SchemaKind : uint8_t {
    End = 0,
    Block = 1,
    String = 2,
    Int = 3,
    BlockEnd = 6,
    SubBlock = 7,
    SubBlockEnd = 8,
    Rect = 9,
    Vector4 = 10,
    Color = 11,
    IntList = 12,
    Code = 13,
};

struct SchemaEntry {
    SchemaKind kind;
    const char* keyword;                // a BlockEnd or SubBlockEnd row repeats its block's keyword
    char** text_destination;            // String: element N receives a new heap text (the caller's); it
                                        // holds null or a heap text, which is freed when replaced
    int32_t* int_destination;           // Int: element N; IntList: row N of 32 ints
    SpriteQuad* record_destination;     // Rect and Color: element N
    float* float_destination;           // Vector4: quadruple N
    // SubBlock rows: how many elements the sub-block's destinations hold; a
    // "KEY:N" outside 0..count-1 is read and stores nothing (0 counts as 1).
    int count;
};

// The program that receives code blocks; set before each file.
extern ScriptProgram* g_script_program;
// Applied by the Rect kind: origin subtracted from the second corner, then
// all four corner values divided by the divisor.
extern int g_schema_rect_origin_x;
extern int g_schema_rect_origin_y;
extern float g_schema_rect_divisor;

// Reads the file (plain or packed) against the schema. A file that cannot be
// read leaves every destination as it was.
void script_file_read(const SchemaEntry* schema, const char* path);
// The text that script_file_read reads (unpacked when the file is packed), as
// a malloc'd buffer of *size bytes; null when the file cannot be read or its
// packed form is damaged or announces more than the reader accepts.
char* script_file_text(const char* path, size_t* size);
// The same over a text held in memory.
void script_text_read(const SchemaEntry* schema, const char* text, uint32_t size);

// The stream stands just after the block keyword.
void schema_read_block(TextStream* stream, const SchemaEntry* schema, int row, const char* keyword);
// The stream stands at the start of the line after the sub-block keyword's line.
void schema_read_sub_block(TextStream* stream, const SchemaEntry* schema, int row, const char* keyword, int n);
