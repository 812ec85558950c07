// The schema shared by the brick types and the two sprite sheets:
//   DEFSPRITE { TEXTURE="picture"  BOX:N { DEF=(x0,y0),(x1,y1)  COLOR=(r,g,b,a) } }
// Box N fills sprite N; DEF sets its texture word to 1.
#pragma once

#include "engine/view_2d.h"
#include "script/description_file.h"

struct SpriteSheetSchema {
    SchemaEntry rows[8];
};

// picture_name may be null: the TEXTURE line is then read and stores nothing.
// Box indexes outside 0..count-1 store nothing.
SpriteSheetSchema sprite_sheet_schema(SpriteQuad* sprites, int count, char** picture_name);
