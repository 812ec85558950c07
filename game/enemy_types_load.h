// Loading the enemy types at start-up and freeing them at shutdown.
#pragma once

struct SchemaEntry;

// Reads the main description, then every type file "<prefix><t>.txt".
void enemy_types_load();
// Reads one type file into type t. A missing file, or a script without LOOP,
// leaves the type unusable; every key starts empty.
void enemy_type_load(int t, const char* path);
void enemy_types_free();
// The BUIBUIDEF and PROG schema of a type file.
const SchemaEntry* enemy_type_schema();
