// Compiles creature script text the way the type and boss loaders do: a PROG
// block read through the description reader, bound to the given tables.
#pragma once

#include "script/description_file.h"
#include "script/script_program.h"

#include <string>

// The text with CR LF line ends, as data files have them.
inline std::string creature_crlf(const std::string& text)
{
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Code lines end with LF; they are read with CR LF, as data files are.
inline bool creature_program_compile(ScriptProgram& program, const std::string& code, const HostBinding* host,
                                     const ThisField* fields)
{
    const std::string crlf = creature_crlf("PROG\n{\n" + code + "}\n");
    const SchemaEntry schema[] = {
        {SchemaKind::Code, "PROG", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };
    program.clear();
    g_script_program = &program;
    script_text_read(schema, crlf.c_str(), static_cast<uint32_t>(crlf.size()));
    g_script_program = nullptr;
    return program.bind_host(host, fields);
}
