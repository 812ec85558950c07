// Description files (plain or packed) read against a schema that uses every
// field kind, with their code block bound and run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_file.h"
#include "fuzz/script/fuzz_host.h"
#include "script/description_file.h"
#include "script/script_limits.h"

// Reads the input through a file path against a local schema whose entries point at local arrays,
// then binds and runs the program its PROG block produced. The read has to come first, because it
// fills both the arrays and the program, and the strings it stores are freed at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz_input_file(data, size);
    if (!path) return 0;
    char* name[1] = {nullptr};
    // The PART arrays hold four elements because the PART sub-block below is declared with a count
    // of 4.
    char* part_name[4] = {};
    int32_t level[1] = {0};
    int32_t part_size[4] = {};
    int32_t list[2 * SCHEMA_INT_LIST_ROW] = {};
    float zone[SCHEMA_RECORD_WORDS] = {};
    float colour[4 * SCHEMA_RECORD_WORDS] = {};
    float position[4] = {};
    const SchemaEntry schema[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Block, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "NAME", name, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Int, "LEVEL", nullptr, level, nullptr, nullptr, 0},
        {SchemaKind::Rect, "ZONE", nullptr, nullptr, reinterpret_cast<SpriteQuad*>(zone), nullptr, 0},
        {SchemaKind::Vector4, "POS", nullptr, nullptr, nullptr, position, 0},
        {SchemaKind::IntList, "LIST", nullptr, list, nullptr, nullptr, 0},
        {SchemaKind::SubBlock, "PART", nullptr, nullptr, nullptr, nullptr, 4},
        {SchemaKind::Int, "SIZE", nullptr, part_size, nullptr, nullptr, 0},
        {SchemaKind::String, "LABEL", part_name, nullptr, nullptr, nullptr, 0},
        {SchemaKind::Color, "COLOR", nullptr, nullptr, reinterpret_cast<SpriteQuad*>(colour), nullptr, 0},
        {SchemaKind::SubBlockEnd, "PART", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    ScriptProgram program;
    // The PROG entry has no destination pointer, so the program is passed through this global; it
    // is cleared after the read because the program is a local.
    g_script_program = &program;
    script_file_read(schema, path);
    g_script_program = nullptr;
    fuzz_host::bind_and_run(program);
    // Strings the input never set are still null, and free accepts null.
    std::free(name[0]);
    for (char* text : part_name) std::free(text);
    return 0;
}
