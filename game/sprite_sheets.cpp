// Reading the paddle and ball sprite sheets.
#include "game/sprite_sheets.h"

#include "game/sprite_sheet_schema.h"

#include <cstdlib>

// Holds the paddle and ball sprites with their picture names, and the schemas through which a read
// fills them. A load calls the sheet's prepare function, reads with its schema, then calls
// sprite_sheet_assign_texture to turn the marks left by DEF into a real texture id.
SpriteQuad g_paddle_sprites[PADDLE_SPRITE_COUNT] = {};
SpriteQuad g_ball_sprites[BALL_SPRITE_COUNT] = {};
char* g_paddle_sheet_picture = nullptr;
char* g_ball_sheet_picture = nullptr;

const char* const PADDLE_SHEET_PATH = "data/scripts/spriteraquette.txt";
const char* const BALL_SHEET_PATH = "data/scripts/ballesetmissiles.txt";

namespace {

// The schemas keep the addresses of the globals, so they stay good when names are freed and sheets
// read again.
const SpriteSheetSchema PADDLE_SCHEMA =
    sprite_sheet_schema(g_paddle_sprites, PADDLE_SPRITE_COUNT, &g_paddle_sheet_picture);
const SpriteSheetSchema BALL_SCHEMA = sprite_sheet_schema(g_ball_sprites, BALL_SPRITE_COUNT, &g_ball_sheet_picture);

void free_name(char*& name)
{
    std::free(name);
    // Null makes a second call harmless, as free ignores it.
    name = nullptr;
}

} // namespace

const SchemaEntry* paddle_sheet_schema()
{
    return PADDLE_SCHEMA.rows;
}

const SchemaEntry* ball_sheet_schema()
{
    return BALL_SCHEMA.rows;
}

void paddle_sheet_prepare()
{
    for (SpriteQuad& s : g_paddle_sprites)
        s.texture_id = 0;
    free_name(g_paddle_sheet_picture);
}

void ball_sheet_prepare()
{
    for (SpriteQuad& s : g_ball_sprites)
        s = SpriteQuad{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0};
    free_name(g_ball_sheet_picture);
}

void sprite_sheet_names_free()
{
    free_name(g_paddle_sheet_picture);
    free_name(g_ball_sheet_picture);
}

void sprite_sheet_assign_texture(SpriteQuad* sprites, int count, int texture_id)
{
    // With id 6, a word of 1 becomes 6, while 0 (no DEF) stays 0.
    for (int i = 0; i < count; ++i)
        if (sprites[i].texture_id == 1)
            sprites[i].texture_id = texture_id;
}
