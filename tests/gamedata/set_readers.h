// The game's readers run over the generated set: the main description and
// the brick types, as start-up and the level loader read them.
#pragma once

#include "game/bricks.h"
#include "game/main_description.h"
#include "script/description_file.h"

inline void read_set_descriptions()
{
    main_description_reset();
    main_description_read();
    brick_types_prepare();
    g_schema_rect_divisor = 255.0f;
    g_schema_rect_origin_x = 1;
    g_schema_rect_origin_y = 1;
    script_file_read(brick_types_schema(), "data/scripts/BRIQUES.TXT");
    g_schema_rect_origin_x = 0;
    g_schema_rect_origin_y = 1;
    brick_types_mark_used();
}
