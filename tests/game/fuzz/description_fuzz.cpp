// The description files the level loader reads. The first byte picks the
// schema (main description, background set, brick types, paddle sheet, ball
// sheet); the rest is the text. After the read, the validation and the code
// that uses the values run, and any broken bound aborts.
#include "game/background_set.h"
#include "game/brick_types.h"
#include "game/bricks.h"
#include "game/game_rand.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/sprite_sheets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

// A tile map of 1,536 cells needs far fewer draws than this unless it hangs.
constexpr long DRAW_BOUND = 2000000;

uint32_t s_state = 1;
long s_draws = 0;

int counted_draw()
{
    // A fill that keeps drawing without finishing would only look like a slow input; the abort
    // turns it into a crash the fuzzer reports.
    if (++s_draws > DRAW_BOUND)
        std::abort();
    s_state = s_state * 1103515245u + 12345u;
    return static_cast<int>((s_state >> 16) & 0x7FFF);
}

void check(bool holds)
{
    // Aborts by itself instead of using assert, so the checks also hold in builds with NDEBUG.
    if (!holds)
        std::abort();
}

void after_main_description()
{
    main_description_adopt_texts();
    main_description_validate();
    check(g_enemy_type_count >= 0 && g_enemy_type_count <= 32);
    // Levels 0 and -3 lie below the first level and must still give indices within the tables.
    for (int level : {1, 5, 100, 0, -3}) {
        const LevelConstants c = level_constants(level);
        check(c.border >= 0 && c.border < g_border_count);
        // Border and theme count from 0 but background sets from 1, so this can hold only when the
        // set count is at least 2.
        check(c.background_set >= 1 && c.background_set < g_background_set_count);
        check(c.theme >= 0 && c.theme < 4);
    }
    // One process runs many inputs, so the globals are put back before the next text is read.
    main_description_reset();
}

void after_background_set()
{
    background_set_validate();
    check(g_tile_count >= 0 && g_tile_count <= TILE_NAME_LIMIT);
    s_draws = 0;
    game_rand_set_source(counted_draw);
    tile_map_fill(g_tile_count);
    game_rand_set_source(nullptr);
    // With no tiles the range shrinks to a single id, so every cell must hold TILE_TEXTURE_BASE
    // itself.
    for (int id : g_tile_map)
        check(id >= TILE_TEXTURE_BASE && id < TILE_TEXTURE_BASE + (g_tile_count > 0 ? g_tile_count : 1));
    background_set_clear();
}

void after_brick_types()
{
    brick_types_mark_used();
    // Walks the used list alongside the types: it must name those with texture 5 in rising order
    // and end with -1. Types 0 and 3 give 0, 3, -1.
    int listed = 0;
    for (int i = 0; i < BRICK_TYPE_COUNT; ++i) {
        const BrickFootprint f = brick_footprint(i);
        check(f.columns >= 1 && f.rows >= 1);
        check(g_brick_types[i].texture_id == 5 || g_brick_types[i].texture_id == -1);
        if (g_brick_types[i].texture_id == 5)
            check(g_brick_used[listed++] == i);
    }
    // When every type is used this reads entry BRICK_TYPE_COUNT, so the list needs one slot more
    // than there are types.
    check(g_brick_used[listed] == -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    // The text has no closing zero, so its length goes with it; an input of one byte gives a
    // length of 0.
    const uint32_t length = static_cast<uint32_t>(size - 1);
    g_schema_rect_origin_x = 0;
    g_schema_rect_origin_y = 1;
    g_schema_rect_divisor = 255.0f;
    // The remainder gives each byte value a schema: 7, for one, picks the brick types.
    switch (data[0] % 5) {
    case 0:
        script_text_read(main_description_schema(), text, length);
        after_main_description();
        break;
    case 1:
        background_set_clear();
        script_text_read(background_set_schema(), text, length);
        after_background_set();
        break;
    case 2:
        brick_types_prepare();
        script_text_read(brick_types_schema(), text, length);
        after_brick_types();
        break;
    case 3:
        paddle_sheet_prepare();
        script_text_read(paddle_sheet_schema(), text, length);
        sprite_sheet_assign_texture(g_paddle_sprites, PADDLE_SPRITE_COUNT, 6);
        break;
    default:
        ball_sheet_prepare();
        script_text_read(ball_sheet_schema(), text, length);
        sprite_sheet_assign_texture(g_ball_sprites, BALL_SPRITE_COUNT, 9);
        break;
    }
    sprite_sheet_names_free();
    return 0;
}
