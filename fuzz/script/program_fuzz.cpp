// Scripts: a PROG block compiled, bound to a host table and run.
#include <cstddef>
#include <cstdint>

#include "fuzz/script/fuzz_host.h"
#include "script/description_file.h"

// Compiles the text straight from memory, then binds and runs it. The PROG entry has no
// destination, so g_script_program names the local program during the read and is cleared before
// that program dies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SchemaEntry SCHEMA[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    ScriptProgram program;
    g_script_program = &program;
    script_text_read(SCHEMA, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    g_script_program = nullptr;
    fuzz_host::bind_and_run(program);
    return 0;
}
