// "data/scripts/EDITEUR.TXT": the editor's menu captions in two languages and
// its sub-level count. Read at start-up against its schema; nothing uses the
// values, so every text read is freed again.
#pragma once

#include <cstdint>

#include "script/description_file.h"

constexpr const char* EDITOR_DESCRIPTION_PATH = "data/scripts/EDITEUR.TXT";

// MENU { NOUVEAU { LANGUE0= LANGUE1= } ... GARDIEN { ... } } EDITEUR { NBRESUBNIVEAUX= }
const SchemaEntry* editor_description_schema();
void editor_description_read(const char* path);
// The same over a text in memory.
void editor_description_read_text(const char* text, uint32_t size);
// NBRESUBNIVEAUX of the last read (0 when absent).
int editor_sub_level_count();
