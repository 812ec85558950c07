#include "tools/script_check/schema_kinds.h"

#include "game/background_set.h"
#include "game/boss.h"
#include "game/bricks.h"
#include "game/editor_description.h"
#include "game/enemy_types_load.h"
#include "game/main_description.h"
#include "game/sprite_sheets.h"

#include <cstring>

const SchemaFileKind SCHEMA_FILE_KINDS[] = {
    {"main", "data/scripts/SCRIPTPRINCIPAL.TXT", main_description_schema},
    {"bricks", "data/scripts/BRIQUES.TXT", brick_types_schema},
    {"paddle", "data/scripts/spriteraquette.txt", paddle_sheet_schema},
    {"balls", "data/scripts/ballesetmissiles.txt", ball_sheet_schema},
    {"background", "data/scripts/fonds/fondN.txt", background_set_schema},
    {"enemy", "data/scripts/buibuis/buibuiN.txt", enemy_type_schema},
    {"boss", "data/scripts/boss/bossN.txt", boss_schema},
    {"editor", "data/scripts/EDITEUR.TXT", editor_description_schema},
};
const size_t SCHEMA_FILE_KIND_COUNT = std::size(SCHEMA_FILE_KINDS);

const SchemaFileKind* schema_file_kind(const char* name)
{
    for (const SchemaFileKind& kind : SCHEMA_FILE_KINDS)
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    return nullptr;
}
