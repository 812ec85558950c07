#include "game/editor_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/background_set.h"
#include "game/boss.h"
#include "game/boss_draw.h"
#include "game/brick_grid.h"
#include "game/bricks.h"
#include "game/creature_scripts.h"
#include "game/editor_dialogs.h"
#include "game/editor_draw.h"
#include "game/editor_state.h"
#include "game/editor_widgets.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_picture.h"
#include "game/game_rand.h"
#include "game/game_state.h"
#include "game/grid_overlay.h"
#include "game/level_file.h"
#include "game/level_loader.h"
#include "game/main_description.h"
#include "game/play_draw.h"
#include "platform/window/win_keys.h"

int g_editor_level = EDITOR_LEVEL_FIRST;
int g_editor_brick = 0;
int g_editor_folder = 0;
int g_editor_spawn = 0;
int g_editor_enemy_type = 0;
int g_editor_boss = 0;
int g_editor_add_spawn = 0;
float g_editor_scroll_speed = 0.0f;
float g_editor_spin_clock = 0.0f;
int g_editor_click_timer = 0;
int g_editor_load_open = 0;
int g_editor_save_open = 0;
int g_editor_confirm_open = 0;
int g_editor_list_scroll = 0;
char g_level_name_prefix[EDITOR_PREFIX_SIZE] = {};

namespace {

constexpr const char* FIRST_BACKGROUND_SET = "data/scripts/FONDS/FOND0.TXT";
constexpr const char* REFLECTION_PICTURE = "data/gfx/divers/reflet.png";
constexpr const char* FIRST_BORDER_PICTURE = "data/gfx/divers/BORDS_NIVEAU0.PNG";
constexpr int TILE_ROWS_FILLED = 51;
constexpr float CAMERA_TOP = -0.05f;
constexpr float CAMERA_BOTTOM = 2.45f;
constexpr float VIEW_SIZE = 1.55f;
constexpr float KEY_SCROLL = 0.01f;
constexpr float SCROLL_DAMPING = 0.97f;
constexpr int DOUBLE_CLICK_FRAMES = 8;
constexpr int UNBREAKABLE_HITS = 20000;
constexpr int SPIN_UP = 1;
constexpr float WIDGET_X = 10.0f;

// The boss of the edited level was loaded and binds: its script runs and it is drawn.
bool s_boss_shown = false;
// The first click of a double click was released and the second may come.
bool s_second_click_due = false;
// The field took the button's press: it paints (left) or erases (right)
// while the button is held.
bool s_left_stroke = false;
bool s_right_stroke = false;

// Texture ids the editor owns besides the tiles.
constexpr int FREED_TEXTURES[] = {GRID_OVERLAY_TEXTURE, 20, 21, REFLECTION_TEXTURE, 5, 200, 201, 202,
                                  203, 204, 205, 206, 207, BORDER_TEXTURE};

int brick_used_count()
{
    int n = 0;
    while (n < BRICK_USED_SIZE && g_brick_used[n] >= 0) n++;
    return n;
}

// The selected brick type, or -1 while no type is in use.
int selected_brick_type()
{
    const int count = brick_used_count();
    if (count == 0) return -1;
    g_editor_brick = std::clamp(g_editor_brick, 0, count - 1);
    return g_brick_used[g_editor_brick];
}

void grid_clear()
{
    for (BrickCell& cell : g_level.cells) cell = BrickCell{};
    g_level.spawn_count = 0;
    g_next_serial = 1;
}

void first_background_load()
{
    background_set_clear();
    script_file_read(background_set_schema(), FIRST_BACKGROUND_SET);
    background_set_validate();
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOn);
    background_tiles_load();
    g_renderer.set_state(StateCategory::TextureOptions, TextureOptionCode::MipmapsOff);
    for (int c = 0; c < TILE_MAP_COLUMNS; c++)
        for (int r = 0; r < TILE_ROWS_FILLED; r++)
            g_tile_map[c * TILE_MAP_ROWS + r] =
                g_tile_count > 0 ? game_rand_mod(g_tile_count) + TILE_TEXTURE_BASE : TILE_TEXTURE_BASE;
}

void scroll()
{
    if (g_keys[VK_UP] == 1) g_camera_y -= KEY_SCROLL;
    if (g_keys[VK_DOWN] == 1) g_camera_y += KEY_SCROLL;
    // An open dialog holds the wheel: it scrolls nothing behind it.
    if (!editor_dialog_open()) {
        if (g_mouse_wheel < 0) g_editor_scroll_speed = -KEY_SCROLL;
        if (g_mouse_wheel > 0) g_editor_scroll_speed = KEY_SCROLL;
        g_mouse_wheel = 0;
    }
    g_camera_y += g_editor_scroll_speed;
    g_editor_scroll_speed *= SCROLL_DAMPING;
    g_camera_y = std::clamp(g_camera_y, CAMERA_TOP, CAMERA_BOTTOM);
    g_view_height = VIEW_SIZE;
    g_view_zoom = VIEW_SIZE;
    editor_view_set();
}

// A side-panel spinner: its height and the text it shows this frame.
struct SpinnerRow {
    float y;
    char text[EDITOR_PREFIX_SIZE + 32];
};

// Draws the spinner at height y showing the label and the value.
SpinnerRow spinner_drawn(float y, const char* label, int value)
{
    SpinnerRow row{y, {}};
    std::snprintf(row.text, sizeof row.text, "%s %d", label, value);
    widget_spinner(WIDGET_X, row.y, row.text);
    return row;
}

// +1, -1 or 0 for the spinner under a press of either button that went down
// on it, which the step takes.
int spinner_step(const SpinnerRow& spinner)
{
    for (MousePress* press : {&g_left_press, &g_right_press}) {
        const int part = widget_spinner_pressed(*press, WIDGET_X, spinner.y, spinner.text);
        if (part != 0 && press_take(*press)) return part == SPIN_UP ? 1 : -1;
    }
    return 0;
}

bool button_clicked(float y) { return widget_button_pressed(g_left_press, WIDGET_X, y) && press_take(g_left_press); }

void new_level()
{
    grid_clear();
    grid_overlay_from_cells(g_level.cells);
    g_editor_enemy_type = 0;
    g_editor_spawn = 0;
}

// The folder cycles 0, 1, 2.
void folder_step() { g_editor_folder = (g_editor_folder + 1) % EDITOR_FOLDER_COUNT; }

void level_step(int step)
{
    const int level = std::clamp(g_editor_level + step, EDITOR_LEVEL_FIRST, EDITOR_LEVEL_LAST);
    if (level == g_editor_level) return;
    g_editor_level = level;
    editor_background_load(level);
    g_brick_theme = level % 4;
}

void brick_step(int step)
{
    if (step > 0 && g_editor_brick + 1 < brick_used_count()) g_editor_brick++;
    if (step < 0 && g_editor_brick > 0) g_editor_brick--;
}

void boss_step(int step)
{
    // A loaded level may name a boss past the count: the step brings it back.
    const int boss = int(std::clamp<long long>(1LL * g_editor_boss + step, 0, std::max(g_boss_count, 0)));
    if (boss == g_editor_boss) return;
    g_editor_boss = boss;
    editor_boss_show(boss);
}

// The side panel's rows, by their height in widget units.
constexpr float NEW_Y = 10, LOAD_Y = 30, SAVE_Y = 50, BRICK_Y = 80, FOLDER_Y = 110, SPAWN_Y = 140,
                ENEMY_TYPE_Y = 160, LEVEL_Y = 190, BOSS_Y = 220, QUIT_Y = 340;

// The widgets and what presses on them do; true when the quit button was
// pressed. While a dialog is open it holds the presses, and none acts here.
bool widgets()
{
    char line[EDITOR_PREFIX_SIZE + 32];
    widget_button(WIDGET_X, NEW_Y, ui_text(29));
    widget_button(WIDGET_X, LOAD_Y, ui_text(30));
    widget_button(WIDGET_X, SAVE_Y, ui_text(31));
    const SpinnerRow brick = spinner_drawn(BRICK_Y, ui_text(32), g_editor_brick);
    std::snprintf(line, sizeof line, "%s %s", ui_text(33), ui_text(74 + g_editor_folder));
    widget_button(WIDGET_X, FOLDER_Y, line);
    const SpinnerRow spawn = spinner_drawn(SPAWN_Y, ui_text(34), g_editor_spawn + 1);
    const SpinnerRow enemy_type = spinner_drawn(ENEMY_TYPE_Y, ui_text(35), g_editor_enemy_type);
    const SpinnerRow level = spinner_drawn(LEVEL_Y, ui_text(38), g_editor_level);
    const SpinnerRow boss = spinner_drawn(BOSS_Y, ui_text(39), g_editor_boss);
    widget_label(WIDGET_X, 280, ui_text(36));
    widget_label(WIDGET_X, 300, ui_text(37));
    widget_button(WIDGET_X, QUIT_Y, ui_text(9));
    const int type = selected_brick_type();
    if (type >= 0) {
        const float width = float(brick_footprint(type).columns) * GRID_CELL_WIDTH;
        g_renderer.set_state(StateCategory::Blend, BlendCode::Alpha);
        editor_draw_brick_type(type, -0.25f - width / 2, g_camera_y + g_view_height / 2);
        g_renderer.set_state(StateCategory::Blend, BlendCode::Off);
    }

    if (editor_dialog_open()) return false;
    if (button_clicked(QUIT_Y)) return true;
    if (button_clicked(FOLDER_Y)) folder_step();
    boss_step(spinner_step(boss));
    const int spawn_last = std::max(int(g_level.spawn_count) - 1, 0);
    g_editor_spawn = std::clamp(g_editor_spawn + spinner_step(spawn), 0, spawn_last);
    level_step(spinner_step(level));
    brick_step(spinner_step(brick));
    const int type_last = std::max(g_enemy_type_count - 1, 0);
    g_editor_enemy_type = std::clamp(g_editor_enemy_type + spinner_step(enemy_type), 0, type_last);
    if (button_clicked(NEW_Y)) new_level();
    if (button_clicked(LOAD_Y)) editor_load_dialog_open();
    if (button_clicked(SAVE_Y)) editor_save_dialog_open();
    return false;
}

bool key_pressed(int key)
{
    if (g_keys[key] != 1) return false;
    g_keys[key] = 0;
    return true;
}

// Space starts a new spawn; Delete removes the selected one. Neither acts
// while a dialog takes the typing.
void keys()
{
    LevelBlock& level = g_level;
    if (!editor_dialog_open()) {
        if (key_pressed(VK_SPACE) && level.spawn_count < LEVEL_SPAWN_CAPACITY) g_editor_add_spawn = 1;
        if (key_pressed(VK_DELETE) && level.spawn_count > 0) {
            const int selected = std::clamp(g_editor_spawn, 0, int(level.spawn_count) - 1);
            std::copy(level.spawns + selected + 1, level.spawns + level.spawn_count, level.spawns + selected);
            level.spawn_count--;
            level.spawns[level.spawn_count] = EnemySpawn{};
        }
    }
    g_editor_spawn = std::clamp(g_editor_spawn, 0, std::max(int(level.spawn_count) - 1, 0));
}

// The point of the field's stroke with the press in virtual units: where a
// press the field takes now went down, then where the pointer is while the
// button stays held. False while the field has no stroke of this button.
bool stroke_point(MousePress& press, bool& stroke, float& x, float& y)
{
    if (press_take(press)) {
        stroke = true;
        x = float(press.x);
        y = float(press.y);
    } else {
        stroke = stroke && press.held;
        x = float(g_mouse_x);
        y = float(g_mouse_y);
    }
    g_view2d.to_virtual(x, y);
    return stroke;
}

// Integer parts of x x 40 and y x 30: up to a cell's width left of or above
// the field still reaches column or row 0, and a point on a boundary starts
// the next column or row.
int column_at(float x) { return int(x * GRID_COLUMNS); }
int row_at(float y) { return int(y * GRID_ROWS_PER_UNIT); }

// A press the field takes places a spawn where it went down inside the
// field; one outside it starts aiming the selected spawn.
void spawn_place()
{
    if (!press_untaken(g_left_press)) return;
    float x, y;
    stroke_point(g_left_press, s_left_stroke, x, y);
    if (x > 0.0f && x < 1.0f && y > 0.0f && y < GRID_ROWS * GRID_CELL_HEIGHT) {
        g_editor_add_spawn = 0;
        // The placing press ends here: it paints no brick.
        s_left_stroke = false;
        LevelBlock& level = g_level;
        if (level.spawn_count >= LEVEL_SPAWN_CAPACITY) return;
        EnemySpawn& spawn = level.spawns[level.spawn_count];
        spawn = EnemySpawn{x, y, 0.0f, 0.0f, g_editor_enemy_type};
        g_editor_spawn = int(level.spawn_count);
        level.spawn_count++;
        return;
    }
    g_editor_add_spawn = 2;
}

// The selected spawn's direction follows the mouse until the button is let go.
void spawn_aim()
{
    float x, y;
    const bool held = stroke_point(g_left_press, s_left_stroke, x, y);
    LevelBlock& level = g_level;
    const bool has_spawn = g_editor_spawn >= 0 && g_editor_spawn < int(level.spawn_count);
    if (has_spawn) {
        EnemySpawn& spawn = level.spawns[g_editor_spawn];
        spawn.dx = x - spawn.x;
        spawn.dy = y - spawn.y;
        if (!held) spawn.type = g_editor_enemy_type;
    }
    if (!held) g_editor_add_spawn = 0;
}

void bricks_paint()
{
    const int type = selected_brick_type();
    float x, y;
    if (stroke_point(g_left_press, s_left_stroke, x, y)) {
        const int column = column_at(x);
        const int row = row_at(y);
        if (type >= 0) {
            const bool second_click = g_editor_place_held == 0 && s_second_click_due && g_editor_click_timer > 0;
            if (second_click) {
                grid_remove_brick(g_level.cells, column, row);
                grid_place_brick(g_level.cells, column, row, type, UNBREAKABLE_HITS);
                s_second_click_due = false;
                g_editor_click_timer = 0;
            } else {
                if (g_editor_place_held == 0) g_editor_click_timer = DOUBLE_CLICK_FRAMES;
                grid_place_brick(g_level.cells, column, row, type, 1);
            }
        }
        g_editor_place_held = 1;
    } else if (g_editor_place_held != 0) {
        g_editor_place_held = 0;
        s_second_click_due = g_editor_click_timer > 0;
        if (s_second_click_due) g_editor_click_timer = DOUBLE_CLICK_FRAMES;
    }
    if (g_editor_click_timer > 0 && --g_editor_click_timer == 0) s_second_click_due = false;
    if (stroke_point(g_right_press, s_right_stroke, x, y)) grid_remove_brick(g_level.cells, column_at(x), row_at(y));
}

void grid_edit()
{
    if (g_editor_add_spawn == 1)
        spawn_place();
    else if (g_editor_add_spawn == 2)
        spawn_aim();
    else
        bricks_paint();
}

// A press that went down on the palette picks the brick type there.
void palette_pick()
{
    float x = float(g_left_press.x);
    float y = float(g_left_press.y);
    g_view2d.to_virtual(x, y);
    float u, v;
    if (!press_untaken(g_left_press) || !editor_palette_uv(x, y, u, v) || brick_used_count() == 0) return;
    press_take(g_left_press);
    const int type = std::max(editor_pick_brick_type(u, v), 0);
    for (int i = 0; i < brick_used_count(); i++)
        if (g_brick_used[i] == type) g_editor_brick = i;
}

void overlay_flush()
{
    g_grid_dirty = {0, 0, 122, 240};
    grid_overlay_flush();
    grid_dirty_reset();
}

}  // namespace

bool editor_dialog_open() { return g_editor_load_open || g_editor_save_open || g_editor_confirm_open; }

bool editor_boss_show(int n)
{
    if (s_boss_shown) boss_free();
    s_boss_shown = false;
    if (n > 0 && g_boss_file_prefix) {
        const std::string path = std::string(g_boss_file_prefix) + std::to_string(n) + ".txt";
        s_boss_shown = boss_load(path.c_str());
    }
    return s_boss_shown;
}

void editor_resources_load()
{
    Renderer& r = g_renderer;
    g_editor_level = EDITOR_LEVEL_FIRST;
    g_camera_y = CAMERA_TOP;
    g_editor_load_open = g_editor_save_open = g_editor_confirm_open = 0;
    g_editor_boss = 0;
    g_editor_folder = 0;
    g_editor_brick = g_editor_spawn = g_editor_enemy_type = g_editor_add_spawn = 0;
    g_editor_scroll_speed = 0.0f;
    g_editor_click_timer = 0;
    g_editor_place_held = 0;
    g_editor_list_scroll = 0;
    s_second_click_due = false;
    s_left_stroke = s_right_stroke = false;

    brick_types_load(1);
    g_view2d.renderer = &r;
    g_view2d.set_virtual_size(1.0f, 1.0f);

    grid_clear();
    g_level.boss = 0;

    first_background_load();

    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOn);
    g_image_tint_enabled = 0;
    g_image_alpha = 128;
    game_texture_load(r, REFLECTION_TEXTURE, REFLECTION_PICTURE, 64, AlphaMode::LuminanceRamp, 1);
    g_image_alpha = 255;
    r.set_state(StateCategory::TextureOptions, TextureOptionCode::ClampOff);

    grid_overlay_allocate();
    grid_overlay_clear();
    r.delete_texture(GRID_OVERLAY_TEXTURE);
    r.create_texture(GRID_OVERLAY_TEXTURE, GRID_OVERLAY_SIZE, GRID_OVERLAY_SIZE, g_grid_overlay, GRID_OVERLAY_SIZE,
                     GRID_OVERLAY_SIZE, 1);

    game_texture_load(r, BORDER_TEXTURE, FIRST_BORDER_PICTURE, 256, AlphaMode::BlackKey, 1);
}

int editor_frame()
{
    g_editor_spin_clock += 0.1f;
    blink_counter_advance();
    g_shine_phase += 0.05f;
    if (g_shine_phase > 10.0f) g_shine_phase = 0.0f;
    g_view2d.perspective = 0;
    g_paddle_sprite_mode = 1;
    creature_frame_budget_reset();

    scroll();
    editor_draw_background();
    g_brick_theme = g_editor_level % 4;
    editor_draw_bricks();

    if (widgets()) return 1;
    keys();
    // The palette lies beside the field: a press on it picks and never paints.
    if (!editor_dialog_open()) {
        palette_pick();
        grid_edit();
    }
    editor_draw_spawn_selection();

    editor_draw_spawn_markers();
    editor_draw_spawn_previews();
    if (g_editor_boss > 0 && s_boss_shown) {
        creature_script_run(g_boss_program, true, g_boss_faulted, &g_boss, -1, g_boss_file.c_str());
        boss_draw();
    }

    editor_draw_palette();
    overlay_flush();
    editor_dialogs_frame();
    return 0;
}

void editor_resources_free()
{
    Renderer& r = g_renderer;
    for (int id : FREED_TEXTURES) r.delete_texture(id);
    for (int n = 0; n < g_tile_count; n++) r.delete_texture(TILE_TEXTURE_BASE + n);
    grid_overlay_free();
    editor_boss_show(0);
    // Bricks that play adds gain hits again.
    g_editor_place_held = 0;
}
