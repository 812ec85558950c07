// Description files of any kind read by the checker's schema mode: every
// report names a line of the input or the whole file, and names are probed
// without touching the file system.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/script_check/schema_kinds.h"
#include "tools/script_check/schema_lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const SchemaFileKind& kind = SCHEMA_FILE_KINDS[data[0] % SCHEMA_FILE_KIND_COUNT];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t line_ends = 1;
    for (char c : text)
        line_ends += c == '\r' || c == '\n';
    const SchemaFileProbe probe = [](const std::string& name) { return name.size() % 2 == 0; };
    for (const SchemaReport& report : schema_lint(kind.schema(), text, probe))
        if (report.line < 0 || static_cast<size_t>(report.line) > line_ends || report.message.empty())
            std::abort();
    return 0;
}
