// The kinds of description file the game reads, each with the game's own
// schema table, by the name the checker's --schema option takes.
#pragma once

#include "script/description_file.h"

#include <cstddef>

struct SchemaFileKind {
    const char* name;
    const char* files;  // the files of that kind in the game folder
    const SchemaEntry* (*schema)();
};

extern const SchemaFileKind SCHEMA_FILE_KINDS[];
extern const size_t SCHEMA_FILE_KIND_COUNT;

// Null when no kind has that name.
const SchemaFileKind* schema_file_kind(const char* name);
