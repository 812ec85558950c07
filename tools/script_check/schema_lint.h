// Checks a description file against a schema table line by line, walking it
// the way the game's reader does, and reports every line that the reader
// would skip, misread or read into the wrong place.
#pragma once

#include "script/description_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SchemaReport {
    int line;  // from 1; 0 for the file as a whole
    std::string message;
};

// Whether a file named by a String value exists. When empty, names are not
// looked up.
using SchemaFileProbe = std::function<bool(const std::string& name)>;

// Lines end with CR LF; a lone LF or CR is reported and still ends a line.
std::vector<SchemaReport> schema_lint(const SchemaEntry* schema, std::string_view text,
                                      const SchemaFileProbe& file_exists);

// Whether the name, taken from the game folder root as the game takes it
// ('\' or '/' separators, letters of any case, a picture under any extension
// the picture loader tries), names an existing file.
bool schema_file_exists_under(const std::string& root, const std::string& name);
