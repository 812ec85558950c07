// The DEFSPRITE schema.
#include "game/sprite_sheet_schema.h"

// Builds the rows that tell the description reader where to store a sprite sheet. They hold the
// caller's own pointers, so the sprites and the name must outlive the schema; DEF and COLOR share
// one array, and count sits in the BOX row.
SpriteSheetSchema sprite_sheet_schema(SpriteQuad* sprites, int count, char** picture_name)
{
    return SpriteSheetSchema{{
        {SchemaKind::Block, "DEFSPRITE", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::String, "TEXTURE", picture_name, nullptr, nullptr, nullptr, 0},
        {SchemaKind::SubBlock, "BOX", nullptr, nullptr, nullptr, nullptr, count},
        {SchemaKind::Rect, "DEF", nullptr, nullptr, sprites, nullptr, 0},
        {SchemaKind::Color, "COLOR", nullptr, nullptr, sprites, nullptr, 0},
        {SchemaKind::SubBlockEnd, "BOX", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::BlockEnd, "DEFSPRITE", nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    }};
}
