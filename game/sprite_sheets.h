// The sprite sheets of play: the paddle sheet "data/scripts/spriteraquette.txt"
// (texture 6, shadow 250) and the ball and missile sheet
// "data/scripts/ballesetmissiles.txt" (texture 9, shadow 251). Their DEF
// rectangles are pixels of a 256 x 256 sheet, read under the Rect divisor and
// origin that the brick loader leaves behind.
#pragma once

#include "engine/view_2d.h"
#include "script/description_file.h"

constexpr int PADDLE_SPRITE_COUNT = 256;
constexpr int BALL_SPRITE_COUNT = 64;

extern SpriteQuad g_paddle_sprites[PADDLE_SPRITE_COUNT];
extern SpriteQuad g_ball_sprites[BALL_SPRITE_COUNT];
// The picture names of the last read, or null.
extern char* g_paddle_sheet_picture;
extern char* g_ball_sheet_picture;

extern const char* const PADDLE_SHEET_PATH;
extern const char* const BALL_SHEET_PATH;

const SchemaEntry* paddle_sheet_schema();
const SchemaEntry* ball_sheet_schema();

// Before a read: every paddle sprite's texture word 0, no picture name.
void paddle_sheet_prepare();
// Before a read: every ball sprite white, the whole texture, word 0, no name.
void ball_sheet_prepare();
// Frees both picture names.
void sprite_sheet_names_free();
// Every sprite whose texture word is 1 (set by DEF) gets the texture id.
void sprite_sheet_assign_texture(SpriteQuad* sprites, int count, int texture_id);
