// script_check [--boss] [--keyword NAME] FILE...
// script_check --schema KIND [--root DIR] FILE...
//
// Code mode reads each description file, compiles its code blocks (keyword
// "PROG" unless told otherwise) and binds them against the names of the enemy
// host and THIS tables (the boss tables with --boss), then prints every
// compile error as: FILE: In line N, "statement" -> message
// Schema mode checks each file's blocks, fields and values against the
// game's schema of that kind of file and prints FILE:LINE: message; with
// --root, every file a value names is looked up under that game folder.
// Exit status: 0 clean, 1 errors found, 2 a file could not be read or the
// command line is wrong.
#include "game/creature_script_names.h"
#include "script/description_file.h"
#include "script/script_errors.h"
#include "script/script_program.h"
#include "tools/script_check/schema_kinds.h"
#include "tools/script_check/schema_lint.h"

#include "platform/win32/win_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Names only: the checker never runs a script, so every host variable shares
// one dummy and every host function returns 0.
int32_t g_dummy_int = 0;
float g_dummy_float = 0.0f;

int32_t host_nothing(ScriptVariable*)
{
    return 0;
}

// Host rows of a name list, every variable and function bound to a dummy.
std::vector<HostBinding> dummy_host_table(const CreatureHostName* names, size_t count)
{
    std::vector<HostBinding> rows;
    for (size_t i = 0; i < count; i++) {
        const CreatureHostName& n = names[i];
        HostBinding row{n.kind, n.name, nullptr, nullptr, nullptr, nullptr};
        if (n.kind == HOST_INT_VARIABLE)
            row.int_variable = &g_dummy_int;
        else if (n.kind == HOST_FLOAT_VARIABLE)
            row.float_variable = &g_dummy_float;
        else if (n.kind == HOST_FUNCTION)
            row.int_function = host_nothing;
        rows.push_back(row);
    }
    return rows;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: script_check [--boss] [--keyword NAME] FILE...\n"
                 "       script_check --schema KIND [--root DIR] FILE...\n"
                 "kinds:\n");
    for (size_t k = 0; k < SCHEMA_FILE_KIND_COUNT; k++)
        std::fprintf(stderr, "  %-11s %s\n", SCHEMA_FILE_KINDS[k].name, SCHEMA_FILE_KINDS[k].files);
    return 2;
}

// 0 clean, 1 reports, 2 unreadable.
int check_schema(const SchemaFileKind& kind, const char* file, const char* root)
{
    size_t size = 0;
    char* text = win_path_exists(file) ? script_file_text(file, &size) : nullptr;
    if (!text) {
        std::fprintf(stderr, "%s: cannot be read\n", file);
        return 2;
    }
    SchemaFileProbe probe;
    if (root)
        probe = [root](const std::string& name) { return schema_file_exists_under(root, name); };
    const std::vector<SchemaReport> reports = schema_lint(kind.schema(), std::string_view(text, size), probe);
    std::free(text);
    for (const SchemaReport& report : reports) {
        if (report.line > 0)
            std::printf("%s:%d: %s\n", file, report.line, report.message.c_str());
        else
            std::printf("%s: %s\n", file, report.message.c_str());
    }
    return reports.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool boss = false;
    std::string keyword = "PROG";
    const char* kind_name = nullptr;
    const char* root = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--boss") == 0)
            boss = true;
        else if (std::strcmp(argv[i], "--schema") == 0 && i + 1 < argc)
            kind_name = argv[++i];
        else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
        else if (std::strcmp(argv[i], "--keyword") == 0 && i + 1 < argc)
            keyword = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty() || (root && !kind_name) || (kind_name && (boss || keyword != "PROG")))
        return usage();
    if (kind_name) {
        const SchemaFileKind* kind = schema_file_kind(kind_name);
        if (!kind) {
            std::fprintf(stderr, "script_check: no file kind \"%s\"\n", kind_name);
            return usage();
        }
        int status = 0;
        for (const char* file : files)
            status = std::max(status, check_schema(*kind, file, root));
        return status;
    }

    const ThisField* this_table = boss ? BOSS_THIS_TABLE : ENEMY_THIS_TABLE;
    const std::vector<HostBinding> host_table =
        boss ? dummy_host_table(BOSS_HOST_NAMES, std::size(BOSS_HOST_NAMES))
             : dummy_host_table(ENEMY_HOST_NAMES, std::size(ENEMY_HOST_NAMES));
    const SchemaEntry schema[] = {
        {SchemaKind::Code, keyword.c_str(), nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };

    int status = 0;
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    for (const char* file : files) {
        if (!win_path_exists(file)) {
            std::fprintf(stderr, "%s: cannot be read\n", file);
            status = 2;
            continue;
        }
        script_messages_init();
        ScriptProgram program;
        g_script_program = &program;
        script_file_read(schema, file);
        g_script_program = nullptr;
        bool bound = program.bind_host(host_table.data(), this_table);
        for (const std::string& message : script_messages())
            std::printf("%s: %s\n", file, message.c_str());
        if (!bound)
            std::printf("%s: no LOOP function\n", file);
        if ((!script_messages().empty() || !bound) && status == 0)
            status = 1;
    }
    return status;
}
