#include "game/editor_description.h"

#include <cstdlib>

namespace {

constexpr int MENU_ENTRY_COUNT = 11;
constexpr int LANGUAGE_COUNT = 2;
const char* const MENU_ENTRIES[MENU_ENTRY_COUNT] = {"NOUVEAU", "OUVRIR",     "SAUVER", "BRIQUE", "DOSSIER", "BUIBUI",
                                                    "TYPEBUIBUI", "HELP1", "HELP2",  "NUMERO", "GARDIEN"};

char* s_captions[MENU_ENTRY_COUNT][LANGUAGE_COUNT] = {};
int s_sub_level_count = 0;

constexpr SchemaEntry row(SchemaKind kind, const char* keyword, char** text = nullptr, int32_t* number = nullptr)
{
    return {kind, keyword, text, number, nullptr, nullptr, 0};
}

// MENU, four rows per entry, MENU's end, EDITEUR with its one field, End.
constexpr int SCHEMA_ROWS = 1 + 4 * MENU_ENTRY_COUNT + 1 + 3 + 1;

struct Schema {
    SchemaEntry rows[SCHEMA_ROWS];
    Schema()
    {
        int r = 0;
        rows[r++] = row(SchemaKind::Block, "MENU");
        for (int e = 0; e < MENU_ENTRY_COUNT; e++) {
            rows[r++] = row(SchemaKind::SubBlock, MENU_ENTRIES[e]);
            rows[r++] = row(SchemaKind::String, "LANGUE0", &s_captions[e][0]);
            rows[r++] = row(SchemaKind::String, "LANGUE1", &s_captions[e][1]);
            rows[r++] = row(SchemaKind::SubBlockEnd, MENU_ENTRIES[e]);
        }
        rows[r++] = row(SchemaKind::BlockEnd, "MENU");
        rows[r++] = row(SchemaKind::Block, "EDITEUR");
        rows[r++] = row(SchemaKind::Int, "NBRESUBNIVEAUX", nullptr, &s_sub_level_count);
        rows[r++] = row(SchemaKind::BlockEnd, "EDITEUR");
        rows[r++] = row(SchemaKind::End, nullptr);
    }
};

const Schema SCHEMA;

void captions_free()
{
    for (auto& entry : s_captions)
        for (char*& text : entry) {
            std::free(text);
            text = nullptr;
        }
}

}  // namespace

const SchemaEntry* editor_description_schema() { return SCHEMA.rows; }

void editor_description_read(const char* path)
{
    captions_free();
    s_sub_level_count = 0;
    script_file_read(SCHEMA.rows, path);
    captions_free();
}

void editor_description_read_text(const char* text, uint32_t size)
{
    captions_free();
    s_sub_level_count = 0;
    script_text_read(SCHEMA.rows, text, size);
    captions_free();
}

int editor_sub_level_count() { return s_sub_level_count; }
