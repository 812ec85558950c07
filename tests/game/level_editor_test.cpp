// The level editor driven frame by frame as the player drives it: the mouse
// position, the button flags and the typed keys are set as the window
// procedure sets them, and each frame runs editor_frame on a 640 x 480 device
// (f = 0.5 for the widgets, k = 0.625 for the dialogs).
#include "engine/core/input_state.h"
#include "engine/core/mouse_press.h"
#include "engine/render_state_names.h"
#include "engine/renderer.h"
#include "engine/view_2d.h"
#include "game/boss.h"
#include "game/brick_grid.h"
#include "game/bricks.h"
#include "game/editor_description.h"
#include "game/editor_dialogs.h"
#include "game/editor_draw.h"
#include "game/editor_panel.h"
#include "game/editor_screen.h"
#include "game/editor_state.h"
#include "game/editor_widgets.h"
#include "game/effect_meshes.h"
#include "game/enemy_types.h"
#include "game/enemy_types_load.h"
#include "game/field_drawing_constants.h"
#include "game/front_end_values.h"
#include "game/game_state.h"
#include "game/level_file.h"
#include "game/level_validation.h"
#include "game/main_description.h"
#include "game/text_tables.h"
#include "media/text/bitmap_font.h"
#include "platform/window/win_keys.h"
#include "tests/app/drawn_text.h"
#include "tests/app/game_data_fixture.h"
#include "tests/game/creature_model_files.h"
#include "tests/game/game_device_fixture.h"
#include "tests/game/game_test_support.h"
#include "tests/game/golden_picture.h"
#include "tests/game/level_fixture_folder.h"
#include "tests/platform/win32/file_permissions_kept.h"
#include "tests/platform/win32/odd_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int W = 640;
constexpr int H = 480;
constexpr float VIEW = 1.55f;

struct Point {
    int x, y;
};

// A button's state as the window procedure reports it: going down makes a
// press at (x, y), coming up ends it.
void button_set(MousePress& press, int& click, int down, int x, int y)
{
    if (down && !press.held) press_down(press, x, y);
    if (!down) press_up(press);
    click = down;
}

// The pointer and both buttons as the window procedure leaves them before a
// frame. A button going down makes its press at `at`; the pointer is at
// `at`, but in the frame a press goes down it rests at `rest`: it moved on
// after the button went down, so what acts where the pointer is, not where
// the press went down, misses.
void buttons_set(Point at, int left, int right, Point rest)
{
    const bool goes_down = (left && !g_left_press.held) || (right && !g_right_press.held);
    g_mouse_x = goes_down ? rest.x : at.x;
    g_mouse_y = goes_down ? rest.y : at.y;
    button_set(g_left_press, g_left_click, left, at.x, at.y);
    button_set(g_right_press, g_right_click, right, at.x, at.y);
}

// The centre of a cell, or any field point, in screen pixels (camera at -0.05).
Point field_point(float x, float y)
{
    return {int((x + 0.5f) * W / VIEW), int((y + 0.05f) * H / VIEW)};
}
Point cell_point(int column, int row)
{
    return field_point((float(column) + 0.5f) * GRID_CELL_WIDTH, (float(row) + 0.5f) * GRID_CELL_HEIGHT);
}
// A button of the widget column (design y), and a spinner's two halves.
Point button(int y) { return {92, y / 2 + 6}; }
Point spinner_down(int y) { return {30, y / 2 + 6}; }
Point spinner_up(int y) { return {140, y / 2 + 6}; }
// Row j of the load dialog's list, and its two scroll arrows.
Point list_row(int j) { return {260, int(112 + (72 + 15 * j) * 0.625f)}; }
constexpr Point SCROLL_UP = {414, 163};
constexpr Point SCROLL_DOWN = {414, 251};
constexpr Point CONFIRM_YES = {232, 197};
constexpr Point CONFIRM_NO = {392, 197};

constexpr int NEW_Y = 10, LOAD_Y = 30, SAVE_Y = 50, SPAWN_Y = 140, ENEMY_TYPE_Y = 160, LEVEL_Y = 190, BOSS_Y = 220,
              QUIT_Y = 340;

// Texts "T<i>", the level name prefix "LEVEL", and the replace question's
// answers (22 replaces, 23 keeps) of lengths no other text has, so that one
// drawn or measured in place of another shows.
std::string text_of(int i)
{
    if (i == 22) return "OVERWRITE";
    if (i == 23) return "N";
    if (i == 27) return "LEVEL";
    return 'T' + std::to_string(i);
}

std::string texts_file()
{
    std::string text;
    for (int i = 0; i < 80; i++) text += '"' + text_of(i) + "\"\r\n";
    return text + "\"END\"\r\n";
}

class LevelEditor : public GameDeviceFixture {
protected:
    explicit LevelEditor(int width = W, int height = H) : width_(width), height_(height) {}

    void SetUp() override
    {
        ASSERT_TRUE(game_renderer_open(width_, height_));
        ASSERT_EQ(g_renderer.height, height_);
        game_state_reset_all();
        reset_input();
        folder.write("data/Textes0.txt", texts_file());
        // Type 0 is one cell, type 1 two cells wide.
        folder.write_description(BRICK_TYPES_PATH, {"DEFSPRITE", "{", "BOX:0", "{", "DEF=(1,1),(17,17)", "}", "BOX:1",
                                                    "{", "DEF=(17,1),(49,17)", "}", "}"});
        folder.write("boss1.txt", "BOSSDEF\r\n{\r\nNRJBOSS=3\r\n}\r\nPROG\r\n{\r\nvoid LOOP()\r\n{\r\n"
                                  "THIS.x = THIS.x + 0.01;\r\n}\r\n}\r\n");
        game_data::write_font(folder.path() + "/font_main.png", FONT_LIST_MAIN, 12, 255, 255, 255);
        game_data::write_font(folder.path() + "/font_file.png", FONT_LIST_FILE, 12, 255, 255, 255);
        g_font_main.set_renderer(&g_renderer);
        g_font_main.build("font_main.png", FONT_LIST_MAIN, 500);
        g_font_file.set_renderer(&g_renderer);
        g_font_file.build("font_file.png", FONT_LIST_FILE, 1);
        texts_load("data/Textes0.txt");
        g_start_dir = folder.path();
        for (int i = 0; i < PERSONAL_DIR_COUNT; i++) {
            g_personal_dirs[i] = folder.path() + "/personal " + std::to_string(i + 1) + "/";
            std::filesystem::create_directories(g_personal_dirs[i]);
        }
        g_boss_count = 1;
        g_boss_file_prefix = strdup("boss");
        g_enemy_type_count = 2;
        effect_meshes_build();
        editor_resources_load();
    }

    void TearDown() override
    {
        editor_resources_free();
        enemy_types_free();
        brick_meshes_free();
        g_shadow_disc.release();
        g_glow_disc.release();
        g_ring_mesh.release();
        g_font_main.release_textures();
        g_font_file.release_textures();
        texts_free();
        std::free(g_boss_file_prefix);
        g_boss_file_prefix = nullptr;
        g_boss_count = 0;
        g_enemy_type_count = 0;
        g_start_dir.clear();
        for (std::string& dir : g_personal_dirs) dir.clear();
        reset_input();
        game_state_reset_all();
        GameDeviceFixture::TearDown();
    }

    static void reset_input()
    {
        std::memset(g_keys, 0, sizeof g_keys);
        g_key_typed = g_last_key = 0;
        g_mouse_x = g_mouse_y = -1;
        g_left_click = g_right_click = g_mouse_wheel = 0;
        g_left_press = g_right_press = MousePress{};
    }

    // Where the pointer rests in the frame a press goes down unless a test
    // names another place: the top right corner, off the side panel, the
    // dialogs and the field.
    Point away() const { return {width_ - 1, 0}; }

    // One frame with the mouse at p and the buttons down or up (a press
    // going down at p, the pointer then resting at `rest`), and its pixels
    // when asked. The screen loop's backdrop, drawn before, leaves the depth
    // test on.
    int frame(Point p, int left = 0, int right = 0, std::vector<uint8_t>* picture = nullptr,
              std::optional<Point> rest = std::nullopt)
    {
        buttons_set(p, left, right, rest.value_or(away()));
        bool begun = false;
        for (int attempt = 0; attempt < 3 && !begun; attempt++) begun = g_renderer.begin_frame();
        EXPECT_TRUE(begun);
        g_renderer.clear();
        g_renderer.set_state(StateCategory::Depth, DepthCode::On);
        const int result = editor_frame();
        g_renderer.flush_2d();
        if (picture) *picture = back_buffer_read();
        g_renderer.end_frame();
        return result;
    }
    // A press in one frame and the release in the next.
    int click(Point p, int button_right = 0)
    {
        const int result = frame(p, !button_right, button_right);
        return result | frame(p);
    }
    // A left press at `down` with the pointer resting at `rest` from the
    // frame it goes down in, and the release there.
    int click_leaving(Point down, Point rest)
    {
        const int result = frame(down, 1, 0, nullptr, rest);
        return result | frame(rest);
    }
    // A key down as the window procedure reports it, then up.
    void key(int code)
    {
        g_keys[code] = 1;
        g_key_typed = 1;
        g_last_key = code;
        frame({600, 500});
        g_keys[code] = 0;
    }
    void add_spawn(float x, float y)
    {
        key(VK_SPACE);
        click(field_point(x, y));
    }
    std::string personal(const std::string& name) const { return g_personal_dirs[0] + name; }

    const int width_, height_;
    LevelFixtureFolder folder;
};

const BrickCell& at(int column, int row) { return cell_at(g_level, column, row); }

int brick_count()
{
    std::vector<bool> seen(GRID_CELLS + 1);
    int count = 0;
    for (const BrickCell& c : g_level.cells) {
        if (c.id == BRICK_CELL_EMPTY) continue;
        const uint32_t serial = brick_id_serial(c.id);
        if (serial <= GRID_CELLS && !seen[serial]) {
            seen[serial] = true;
            count++;
        }
    }
    return count;
}

TEST_F(LevelEditor, NameEntryTakesCapitalsDigitsAndSpaceUpToTen)
{
    widget_name_reset();
    for (int k : {int('L'), int('E'), int('V'), int('E'), int('L'), VK_SPACE, int('a'), int('1')}) {
        g_key_typed = 1;
        g_last_key = k;
        widget_name_key();
    }
    EXPECT_STREQ(g_name_entry, "LEVEL A1");
    for (int k : {int('2'), int('3'), int('4'), VK_OEM_COMMA}) {
        g_key_typed = 1;
        g_last_key = k;
        widget_name_key();
    }
    EXPECT_STREQ(g_name_entry, "LEVEL A123") << "an eleventh character and a comma are refused";
    g_key_typed = 1;
    g_last_key = VK_BACK;
    widget_name_key();
    EXPECT_STREQ(g_name_entry, "LEVEL A12");
    EXPECT_EQ(g_name_length, 9);

    widget_name_reset();
    g_key_typed = 1;
    g_last_key = VK_RETURN;
    widget_name_key();
    EXPECT_EQ(g_name_length, 0) << "Enter on an empty name does nothing";
    g_key_typed = 1;
    g_last_key = 'X';
    widget_name_key();
    g_key_typed = 1;
    g_last_key = VK_RETURN;
    widget_name_key();
    EXPECT_EQ(g_name_length, -1);
    EXPECT_EQ(g_key_typed, 0);

    std::snprintf(g_level_name_prefix, sizeof g_level_name_prefix, "%s", std::string(511, 'P').c_str());
    g_editor_level = 299;
    editor_save_dialog_open();
    EXPECT_EQ(std::string(g_name_entry), std::string(10, 'P')) << "the prefill is cut to 10 characters";
}

TEST_F(LevelEditor, HoverZonesAreStrict)
{
    struct Case {
        Point mouse;
        int button, spinner;
    };
    // Design (10, 100): the button over 5..180 x 51..60, the spinner's halves
    // over 5..55 and 105..180 (pixels, strict).
    const Case cases[] = {
        {{5, 55}, 0, 0},  {{6, 55}, 1, 2},  {{54, 55}, 1, 2},  {{55, 55}, 1, 0},  {{104, 55}, 1, 0},
        {{105, 55}, 1, 0}, {{106, 55}, 1, 1}, {{179, 55}, 1, 1}, {{180, 55}, 0, 0}, {{90, 51}, 0, 0},
        {{90, 52}, 1, 0},  {{90, 59}, 1, 0},  {{90, 60}, 0, 0},
    };
    ASSERT_TRUE(g_renderer.begin_frame());
    for (const Case& c : cases) {
        g_mouse_x = c.mouse.x;
        g_mouse_y = c.mouse.y;
        EXPECT_EQ(widget_button(10, 100, "T1"), c.button) << c.mouse.x << ", " << c.mouse.y;
        EXPECT_EQ(widget_spinner(10, 100, "T1"), c.spinner) << c.mouse.x << ", " << c.mouse.y;
    }
    g_renderer.end_frame();
}

TEST_F(LevelEditor, DoubleClickMakesOneUnbreakableBrickAndSeparateClicksAddHits)
{
    const Point a = cell_point(4, 10);
    frame(a, 1);
    frame(a);
    frame(a);
    frame(a, 1);
    frame(a);
    EXPECT_EQ(at(4, 10).hits, 20000);
    EXPECT_EQ(brick_count(), 1);

    const Point b = cell_point(8, 12);
    click(b);
    for (int i = 0; i < 10; i++) frame(b);
    frame(b, 1);
    for (int i = 0; i < 3; i++) frame(b, 1);  // held: no further hit
    frame(b);
    EXPECT_EQ(at(8, 12).hits, 2);

    click(b, 1);
    EXPECT_EQ(at(8, 12).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(brick_count(), 1);
}

// The cell is the integer part of the field point: within a cell's width
// left of the field or above it, a click still lands in column or row 0.
TEST_F(LevelEditor, ClicksJustOutsideTheFieldEdgeLandInTheFirstColumnOrRow)
{
    click(field_point(-0.4f * GRID_CELL_WIDTH, 10.5f * GRID_CELL_HEIGHT));
    EXPECT_NE(at(0, 10).id, BRICK_CELL_EMPTY);
    click(field_point(20.5f * GRID_CELL_WIDTH, -0.4f * GRID_CELL_HEIGHT));
    EXPECT_NE(at(20, 0).id, BRICK_CELL_EMPTY);
    EXPECT_EQ(brick_count(), 2);
}

// The row is the integer part of y x 30: a pixel that lies exactly on a row
// boundary starts the row below it (with the camera at 0, pixel 320 is y =
// 31/30, pixel 128 with the camera at 0.02 is 13/30).
TEST_F(LevelEditor, APointOnARowBoundaryStartsTheRowBelow)
{
    const struct {
        float camera;
        int pixel_y, row;
    } cases[] = {{0.0f, 320, 31}, {0.02f, 128, 13}};
    for (const auto& c : cases) {
        g_camera_y = c.camera;
        click({cell_point(5, 0).x, c.pixel_y});
        EXPECT_NE(at(5, c.row).id, BRICK_CELL_EMPTY) << c.pixel_y;
        EXPECT_EQ(at(5, c.row - 1).id, BRICK_CELL_EMPTY) << c.pixel_y;
    }
}

TEST_F(LevelEditor, SpinnersKeepTheirRanges)
{
    g_editor_level = 299;
    click(spinner_up(LEVEL_Y));
    EXPECT_EQ(g_editor_level, 299);
    g_editor_level = 1;
    click(spinner_down(LEVEL_Y), 1);
    EXPECT_EQ(g_editor_level, 1);
    click(spinner_up(LEVEL_Y), 1);
    EXPECT_EQ(g_editor_level, 2);
    EXPECT_EQ(g_brick_theme, 2);

    key(VK_DELETE);
    EXPECT_EQ(g_level.spawn_count, 0u) << "Delete with no spawn changes nothing";
    EXPECT_EQ(g_editor_spawn, 0);
    key(VK_SPACE);
    click(field_point(1.02f, 0.5f));  // outside the field: aiming, with no spawn to aim
    frame(field_point(0.5f, 0.5f));
    EXPECT_EQ(g_level.spawn_count, 0u);
    EXPECT_EQ(g_editor_add_spawn, 0);
}

TEST_F(LevelEditor, AimingAnEarlierSpawnKeepsTheLaterOnes)
{
    add_spawn(0.2f, 0.3f);
    add_spawn(0.4f, 0.3f);
    add_spawn(0.6f, 0.3f);
    ASSERT_EQ(g_level.spawn_count, 3u);
    EXPECT_EQ(g_editor_spawn, 2);
    click(spinner_down(SPAWN_Y));
    click(spinner_down(SPAWN_Y), 1);
    EXPECT_EQ(g_editor_spawn, 0);
    g_editor_enemy_type = 1;

    key(VK_SPACE);
    frame(field_point(1.02f, 0.5f), 1);
    frame(field_point(0.3f, 0.5f), 1);
    frame(field_point(0.3f, 0.5f));
    ASSERT_EQ(g_level.spawn_count, 3u);
    const EnemySpawn& aimed = g_level.spawns[0];
    EXPECT_NEAR(aimed.dx, 0.1f, 0.005f);
    EXPECT_NEAR(aimed.dy, 0.2f, 0.005f);
    EXPECT_EQ(aimed.type, 1);
    EXPECT_NEAR(g_level.spawns[2].x, 0.6f, 0.005f);
    EXPECT_EQ(g_level.spawns[2].dx, 0.0f) << "new spawns have no direction";
    EXPECT_EQ(g_editor_add_spawn, 0);

    key(VK_DELETE);
    ASSERT_EQ(g_level.spawn_count, 2u);
    EXPECT_NEAR(g_level.spawns[0].x, 0.4f, 0.005f);
}

TEST_F(LevelEditor, ShortFileListsNeitherScrollNorTakeClicksPastTheirEnd)
{
    for (const char* name : {"a.niv", "b.niv", "c.niv"}) folder.write("personal 1/" + std::string(name), "x");
    click(button(LOAD_Y));
    ASSERT_EQ(g_editor_load_open, 1);
    ASSERT_EQ(g_file_count, 3);
    click(SCROLL_DOWN);
    EXPECT_EQ(g_editor_list_scroll, 0);
    for (int j = 3; j < 10; j++) click(list_row(j));
    EXPECT_EQ(g_editor_load_open, 1);
    click(list_row(1));  // a short file: the grid stays and the dialog says so
    EXPECT_EQ(g_editor_load_open, 1);
    EXPECT_TRUE(editor_dialog_failed());
    g_keys[VK_ESCAPE] = 1;
    frame({600, 500});
    EXPECT_EQ(g_editor_load_open, 0);
    EXPECT_EQ(g_keys[VK_ESCAPE], 0) << "Escape closes the dialog, not the editor";
}

// The side panel under an open dialog: its widgets, of either button, do
// nothing until the dialog closes.
TEST_F(LevelEditor, TheSidePanelIsStillUnderAnOpenDialog)
{
    grid_place_brick(g_level.cells, 3, 4, 0, 1);
    for (const int opener : {SAVE_Y, LOAD_Y}) {
        click(button(opener));
        ASSERT_TRUE(editor_dialog_open()) << opener;
        for (const int right : {0, 1}) {
            for (const int y : {NEW_Y, LOAD_Y, SAVE_Y, 110}) click(button(y), right);
            EXPECT_EQ(click(button(QUIT_Y), right), 0) << opener << ", right " << right;
            click(spinner_up(LEVEL_Y), right);
        }
        EXPECT_EQ(g_editor_folder, 0) << opener;
        EXPECT_EQ(g_editor_level, 1) << opener;
        EXPECT_EQ(g_editor_save_open, int(opener == SAVE_Y)) << opener;
        EXPECT_EQ(g_editor_load_open, int(opener == LOAD_Y)) << opener;
        EXPECT_NE(at(3, 4).id, BRICK_CELL_EMPTY) << opener;
        g_keys[VK_ESCAPE] = 1;
        frame({600, 500});
    }
}

// While a dialog is open the wheel moves nothing behind it; over the load
// list it moves the list a row a notch, both ways, as its arrows do.
TEST_F(LevelEditor, TheWheelUnderAnOpenDialogMovesOnlyTheLoadList)
{
    for (int i = 1; i <= 13; i++) folder.write("personal 1/LEVEL" + std::to_string(i) + ".niv", "x");
    const Point over_list = list_row(2), off_list = cell_point(5, 2), panel_title = {260, 120};
    const auto wheel = [this](Point at, int notch) {
        g_mouse_wheel = notch;
        frame(at);
    };
    const struct {
        const char* name;
        int& open;
        std::function<void()> opening;
    } dialogs[] = {
        {"load", g_editor_load_open, [this] { click(button(LOAD_Y)); }},
        {"save", g_editor_save_open, [this] { click(button(SAVE_Y)); }},
        {"replace question", g_editor_confirm_open,
         [this] {
             click(button(SAVE_Y));
             key(VK_RETURN);
         }},
    };
    for (const auto& dialog : dialogs) {
        dialog.opening();
        ASSERT_EQ(dialog.open, 1) << dialog.name;
        const float camera = g_camera_y;
        for (const Point at : {off_list, panel_title, over_list}) wheel(at, 1);
        EXPECT_EQ(g_camera_y, camera) << dialog.name;
        EXPECT_EQ(g_editor_list_scroll, int(&dialog.open == &g_editor_load_open)) << dialog.name;
        if (&dialog.open == &g_editor_load_open) {
            for (int notch = 0; notch < 4; notch++) wheel(over_list, 1);
            EXPECT_EQ(g_editor_list_scroll, 3) << "stops at the list's end";
            wheel(over_list, -1);
            frame(over_list);
            EXPECT_EQ(g_editor_list_scroll, 2) << "a notch moves the list once";
        }
        if (&dialog.open == &g_editor_confirm_open)
            click(CONFIRM_NO);
        else
            key(VK_ESCAPE);
        ASSERT_FALSE(editor_dialog_open()) << dialog.name;
    }
    const float camera = g_camera_y;
    wheel(off_list, 1);
    EXPECT_GT(g_camera_y, camera) << "with no dialog the wheel scrolls the field";
}

// A press made while a dialog is open stays the dialog's once Escape closes
// it with the button still held: the field neither paints with the left
// button nor erases with the right.
TEST_F(LevelEditor, APressUnderADialogStaysItsOwnOnceItCloses)
{
    const Point under_panel = cell_point(18, 17);
    for (const int right : {0, 1}) {
        if (right) grid_place_brick(g_level.cells, 18, 17, 0, 1);
        click(button(LOAD_Y));
        ASSERT_EQ(g_editor_load_open, 1);
        frame(under_panel, !right, right);
        g_keys[VK_ESCAPE] = 1;
        frame(under_panel, !right, right);
        ASSERT_EQ(g_editor_load_open, 0);
        frame(under_panel, !right, right);
        frame(under_panel);
        EXPECT_EQ(at(18, 17).id == BRICK_CELL_EMPTY, !right) << "right " << right;
    }
}

// A press acts on what it went down on: one begun on a widget or the
// palette acts there once and paints nothing when dragged into the field; a
// stroke begun in the field crosses New and Back and goes on painting.
TEST_F(LevelEditor, APressActsOnlyOnWhatItBeganOn)
{
    const Point palette = field_point(-0.475f + 0.1f / 2.5f, g_camera_y + 0.6f * VIEW + 0.016f);
    for (const Point begun : {spinner_up(LEVEL_Y), palette}) {
        frame(begun, 1);
        frame(cell_point(5, 5), 1);
        frame(cell_point(6, 5), 1);
        frame(cell_point(6, 5));
    }
    EXPECT_EQ(g_editor_level, 2);
    EXPECT_EQ(g_editor_brick, 1) << "the palette picked";
    EXPECT_EQ(brick_count(), 0);

    frame(cell_point(5, 6), 1);
    EXPECT_EQ(frame(button(NEW_Y), 1), 0);
    EXPECT_EQ(frame(button(QUIT_Y), 1), 0);
    frame(cell_point(7, 6), 1);
    frame(cell_point(7, 6));
    EXPECT_NE(at(5, 6).id, BRICK_CELL_EMPTY);
    EXPECT_NE(at(7, 6).id, BRICK_CELL_EMPTY) << "the stroke paints on after crossing the widgets";
}

// The click that places a spawn is the spawn's: held on, it paints no brick
// under it.
TEST_F(LevelEditor, ThePressThatPlacesASpawnPaintsNothing)
{
    key(VK_SPACE);
    frame(cell_point(10, 10), 1);
    frame(cell_point(10, 10), 1);
    frame(cell_point(10, 10));
    EXPECT_EQ(g_level.spawn_count, 1u);
    EXPECT_EQ(brick_count(), 0);
}

// Another folder's load list starts from its top: its first row is the new
// folder's first name.
TEST_F(LevelEditor, AnotherFolderIsListedFromItsTop)
{
    LevelBlock level;
    for (int n = 0; n < 15; n++) {
        level.cells[grid_index(3, 4)] = {brick_id_make(0, 1), int16_t(n + 1), 0};
        const std::string name = (n < 10 ? "0" : "") + std::to_string(n) + ".niv";
        for (const char* folder_name : {"personal 1/A", "personal 2/B"})
            folder.write(folder_name + name, std::string(reinterpret_cast<const char*>(&level), sizeof level));
    }
    click(button(LOAD_Y));
    for (int i = 0; i < 3; i++) click(SCROLL_DOWN);
    ASSERT_EQ(g_editor_list_scroll, 3);
    g_keys[VK_ESCAPE] = 1;
    frame({600, 500});
    click(button(110));
    ASSERT_EQ(g_editor_folder, 1);
    click(button(LOAD_Y));
    EXPECT_EQ(g_editor_list_scroll, 0);
    click(list_row(0));
    EXPECT_EQ(g_editor_load_open, 0);
    EXPECT_EQ(at(3, 4).hits, 1) << "the top row names B00.niv";
}

// The load dialog acts where a press went down, not where the pointer has
// gone since: a scroll arrow pressed scrolls with the pointer on the other
// arrow, a press beside the list loads nothing with the pointer on a row,
// and a row pressed loads its own file with the pointer on another row.
TEST_F(LevelEditor, TheLoadDialogActsWhereAPressWentDownNotWhereThePointerRests)
{
    LevelBlock level;
    for (int n = 0; n < 12; n++) {
        level.cells[grid_index(3, 4)] = {brick_id_make(0, 1), int16_t(n + 1), 0};
        folder.write("personal 1/A" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".niv",
                     std::string(reinterpret_cast<const char*>(&level), sizeof level));
    }
    click(button(LOAD_Y));
    ASSERT_EQ(g_file_count, 12);
    click_leaving(SCROLL_DOWN, SCROLL_UP);
    click_leaving(SCROLL_DOWN, SCROLL_UP);
    EXPECT_EQ(g_editor_list_scroll, 2);
    click_leaving(SCROLL_UP, SCROLL_DOWN);
    EXPECT_EQ(g_editor_list_scroll, 1);
    click_leaving({600, 30}, list_row(2));
    EXPECT_EQ(g_editor_load_open, 1) << "a press beside the list loads nothing";
    EXPECT_EQ(at(3, 4).id, BRICK_CELL_EMPTY);
    click_leaving(list_row(1), list_row(4));
    EXPECT_EQ(g_editor_load_open, 0);
    EXPECT_EQ(at(3, 4).hits, 3) << "the second row shown names A02.niv";
}

// A row of the load list takes a press on its top line of pixels (panel y
// just past 65 + 15 x row, here pixel 153 for the first row) and loads its
// file; the line above it is the panel's and loads nothing.
TEST_F(LevelEditor, ALoadListRowTakesAPressFromItsTopLine)
{
    LevelBlock level;
    level.cells[grid_index(3, 4)] = {brick_id_make(0, 1), 1, 0};
    folder.write("personal 1/A.niv", std::string(reinterpret_cast<const char*>(&level), sizeof level));
    click(button(LOAD_Y));
    ASSERT_EQ(g_file_count, 1);
    click({260, 152});
    EXPECT_EQ(g_editor_load_open, 1) << "above the first row";
    click({260, 153});
    EXPECT_EQ(g_editor_load_open, 0) << "the first row's top line";
    EXPECT_EQ(at(3, 4).hits, 1);
}

// The enemy-type spinner steps through the types there are, either way and
// with either button. A spawn placed takes the type shown, and one aimed
// takes it when its press ends, even in the frame after it went down.
TEST_F(LevelEditor, TheEnemyTypeSpinnerStepsWithinTheTypesAndSpawnsTakeTheTypeShown)
{
    ASSERT_EQ(g_enemy_type_count, 2);
    const struct {
        Point at;
        int right, type;
    } steps[] = {{spinner_up(ENEMY_TYPE_Y), 0, 1},
                 {spinner_up(ENEMY_TYPE_Y), 1, 1},
                 {spinner_down(ENEMY_TYPE_Y), 1, 0},
                 {spinner_down(ENEMY_TYPE_Y), 0, 0},
                 {spinner_up(ENEMY_TYPE_Y), 1, 1}};
    for (const auto& step : steps) {
        click(step.at, step.right);
        EXPECT_EQ(g_editor_enemy_type, step.type) << step.at.x << ", right " << step.right;
    }
    add_spawn(0.3f, 0.4f);
    ASSERT_EQ(g_level.spawn_count, 1u);
    EXPECT_EQ(g_level.spawns[0].type, 1) << "placed with the type shown";

    click(spinner_down(ENEMY_TYPE_Y));
    key(VK_SPACE);
    click(field_point(1.02f, 0.6f));  // outside the field: aims, and the press ends in the next frame
    EXPECT_EQ(g_editor_add_spawn, 0);
    EXPECT_EQ(g_level.spawns[0].type, 0) << "the aimed spawn takes the type shown as its press ends";
    EXPECT_NEAR(g_level.spawns[0].dx, 0.72f, 0.01f);
    EXPECT_NEAR(g_level.spawns[0].dy, 0.2f, 0.01f);
}

// The load dialog alone at 1024 x 768, where its units are pixels: the
// panel from (384, 256), 384 x 256, and its two scroll zones' edges.
class LoadDialogAtFullScale : public GameDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game_renderer_open(1024, 768));
        make_texture(2, 256, [](int, int, uint8_t* p) {
            p[0] = 40;
            p[1] = 80;
            p[2] = 200;
            p[3] = 255;
        });
        for (int i = 0; i < 20; i++) std::snprintf(g_file_names[i], sizeof g_file_names[i], "f%d.niv", i);
        g_file_count = 20;
        g_editor_load_open = 1;
    }
    void TearDown() override
    {
        g_editor_load_open = 0;
        g_file_count = 0;
        g_editor_list_scroll = 0;
        g_left_click = 0;
        g_left_press = MousePress{};
        GameDeviceFixture::TearDown();
    }
    // One frame of the dialog with the pointer at (x, y), the left button
    // as given (a press going down there, the pointer then resting at the
    // top right corner); its pixels when asked.
    static std::vector<uint8_t> frame(int x, int y, int left, bool read = false)
    {
        buttons_set({x, y}, left, 0, {1023, 0});
        EXPECT_TRUE(g_renderer.begin_frame());
        g_renderer.clear();
        editor_dialogs_frame();
        g_renderer.flush_2d();
        std::vector<uint8_t> rgba = read ? back_buffer_read() : std::vector<uint8_t>{};
        g_renderer.end_frame();
        return rgba;
    }
    static void click(int x, int y)
    {
        frame(x, y, 1);
        button_set(g_left_press, g_left_click, 0, x, y);
    }
};

TEST_F(LoadDialogAtFullScale, ScrollZonesTakeClicksStrictlyInsideAndThePanelKeepsItsSize)
{
    struct Case {
        int x, y, scroll;
    };
    // From 5 of 0 .. 10: up zone 724 < x < 754, 322 < y < 352; down zone the
    // same across, 464 < y < 494.
    const Case cases[] = {
        {725, 330, 4}, {724, 330, 5}, {753, 330, 4}, {754, 330, 5}, {740, 323, 4}, {740, 322, 5},
        {740, 351, 4}, {740, 352, 5}, {725, 480, 6}, {724, 480, 5}, {753, 480, 6}, {754, 480, 5},
        {740, 465, 6}, {740, 464, 5}, {740, 493, 6}, {740, 494, 5},
    };
    for (const Case& c : cases) {
        g_editor_list_scroll = 5;
        click(c.x, c.y);
        EXPECT_EQ(g_editor_list_scroll, c.scroll) << c.x << ", " << c.y;
    }
    g_editor_list_scroll = 10;
    click(740, 480);
    EXPECT_EQ(g_editor_list_scroll, 10) << "the last ten names stay in the list";
    g_editor_list_scroll = 5;
    frame(740, 480, 0);
    EXPECT_EQ(g_editor_list_scroll, 5) << "resting on a zone without a click";
    g_editor_list_scroll = 0;
    click(740, 480);
    click(740, 330);
    EXPECT_EQ(g_editor_list_scroll, 0) << "down then up shows the first name again";

    const std::vector<uint8_t> rgba = frame(0, 0, 1, true);
    const auto blue = [&](int x, int y) { return rgba[(size_t(y) * 1024 + x) * 4 + 2] > 150; };
    EXPECT_TRUE(blue(384, 256) && blue(767, 511));
    EXPECT_FALSE(blue(383, 300) || blue(768, 300) || blue(500, 255) || blue(500, 512));
}

// The wheel moves the list wherever a press on it would act, up to its
// edges: from the first row's top and its left edge to the arrows' right
// and the down arrow's bottom, strictly inside (panel x 12 .. 370, y 65 ..
// 238).
TEST_F(LoadDialogAtFullScale, TheWheelMovesTheListUpToItsEdges)
{
    struct Case {
        int x, y, scroll;
    };
    const Case cases[] = {
        {397, 400, 6}, {396, 400, 5}, {753, 400, 6}, {754, 400, 5},
        {500, 322, 6}, {500, 321, 5}, {500, 493, 6}, {500, 494, 5},
    };
    for (const Case& c : cases) {
        g_editor_list_scroll = 5;
        g_mouse_wheel = 1;
        frame(c.x, c.y, 0);
        EXPECT_EQ(g_editor_list_scroll, c.scroll) << c.x << ", " << c.y;
    }
}

// A rectangle of screen pixels, edges included.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    bool empty() const { return right < left; }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    void take(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

using PixelKind = bool (*)(const uint8_t* rgb);
bool white_pixel(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool yellow_pixel(const uint8_t* p) { return p[0] > 200 && p[1] > 150 && p[2] < 100; }
bool blue_pixel(const uint8_t* p) { return p[2] > 150 && p[0] < 100 && p[1] < 150; }

// A frame read back, and where in it the pixels of a kind lie.
struct Picture {
    std::vector<uint8_t> rgba;
    int width;

    bool is(int x, int y, PixelKind kind) const { return kind(&rgba[(size_t(y) * width + x) * 4]); }
    Box bounds(Box within, PixelKind kind) const
    {
        Box box;
        for (int y = within.top; y <= within.bottom; y++)
            for (int x = within.left; x <= within.right; x++)
                if (is(x, y, kind)) box.take(x, y);
        return box;
    }
    // The runs of rows within the box that hold pixels of the kind, top to
    // bottom, each as the box round its pixels: the lines of a text, or
    // things stacked one above the other.
    std::vector<Box> lines(Box within, PixelKind kind) const
    {
        std::vector<Box> found;
        bool in_line = false;
        for (int y = within.top; y <= within.bottom; y++) {
            const Box row = bounds({within.left, y, within.right, y}, kind);
            if (row.empty()) {
                in_line = false;
                continue;
            }
            if (!in_line) found.emplace_back();
            in_line = true;
            found.back().take(row.left, y);
            found.back().take(row.right, y);
        }
        return found;
    }
};

// The editor where its widgets and dialogs are drawn smaller than at 1024
// pixels: each click is aimed at what the frame read back shows, never at
// a place worked out from the layout, so a zone that does not follow the
// drawing misses.
struct ScreenSize {
    int width, height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

class EditorClicksAtSize : public LevelEditor, public testing::WithParamInterface<ScreenSize> {
protected:
    EditorClicksAtSize() : LevelEditor(GetParam().width, GetParam().height) {}

    void SetUp() override
    {
        LevelEditor::SetUp();
        // Blue panels; the load panel's picture shows a yellow arrow over
        // each zone that scrolls its list, as the game's picture does.
        for (const int id : {2, 3})
            make_texture(id, 256, [id](int x, int y, uint8_t* p) {
                const float u = (float(x) + 0.5f) * EDITOR_PANEL_WIDTH / 256;
                const float v = (float(y) + 0.5f) * EDITOR_PANEL_HEIGHT / 256;
                bool arrow = false;
                for (const EditorScrollZone& z : EDITOR_SCROLL_ZONES)
                    arrow = arrow || (id == 2 && u > z.left && u < z.right && v > z.top && v < z.bottom);
                p[0] = arrow ? 255 : 40;
                p[1] = arrow ? 220 : 80;
                p[2] = arrow ? 0 : 200;
                p[3] = 255;
            });
    }

    // A frame with the pointer resting away from every widget and dialog.
    Picture look()
    {
        Picture picture{{}, width_};
        frame({width_ - 1, height_ - 1}, 0, 0, &picture.rgba);
        return picture;
    }
    Box whole() const { return {0, 0, width_ - 1, height_ - 1}; }
};

TEST_P(EditorClicksAtSize, EachClickActsOnWhatIsDrawnWhereItLands)
{
    // Twelve levels in the second folder, each with one brick in the column
    // of its number.
    static LevelBlock level;
    for (int n = 1; n <= 12; n++) {
        level = LevelBlock{};
        grid_place_brick(level.cells, n, 0, 0, 1);
        ASSERT_EQ(level_file_write((g_personal_dirs[1] + "LEVEL" + std::to_string(n) + ".niv").c_str(), level), 0);
    }
    // The widget column's lines above the selected brick: New, Load, Save,
    // the brick spinner and the folder first.
    const std::vector<Box> widgets = look().lines({0, 0, width_ * 360 / 1280, height_ / 2 - 1}, white_pixel);
    ASSERT_GE(widgets.size(), 5u);
    const Point load_button = widgets[1].centre(), save_button = widgets[2].centre();
    click(widgets[4].centre());
    EXPECT_EQ(g_editor_folder, 1);
    click(load_button);
    ASSERT_EQ(g_editor_load_open, 1);
    ASSERT_EQ(g_file_count, 12);

    // The load panel: its two arrows, its title and ten names.
    const Picture loading = look();
    const Box panel = loading.bounds(whole(), blue_pixel);
    const std::vector<Box> arrows = loading.lines(panel, yellow_pixel);
    ASSERT_EQ(arrows.size(), 2u);
    const std::vector<Box> lines = loading.lines(panel, white_pixel);
    ASSERT_EQ(lines.size(), 11u) << "the title and ten names";
    click(arrows[1].centre());
    EXPECT_EQ(g_editor_list_scroll, 1);
    click(arrows[1].centre());
    EXPECT_EQ(g_editor_list_scroll, 2);
    click(arrows[0].centre());
    EXPECT_EQ(g_editor_list_scroll, 1);
    // The fourth name shown is the fifth of the list.
    const std::string name = g_file_names[4];
    click(lines[4].centre());
    ASSERT_EQ(g_editor_load_open, 0);
    int number = 0;
    ASSERT_TRUE(editor_level_from_name(name.c_str(), number)) << name;
    EXPECT_EQ(g_editor_level, number);
    EXPECT_NE(at(number, 0).id, BRICK_CELL_EMPTY) << name;
    EXPECT_EQ(brick_count(), 1) << name;

    // Saved over the file it came from: the question's answers, No then Yes.
    grid_place_brick(g_level.cells, 30, 30, 0, 1);
    const std::vector<uint8_t> before = file_bytes(g_personal_dirs[1] + name);
    const auto ask = [&] {
        click(save_button);
        EXPECT_EQ(g_editor_save_open, 1);
        key(VK_RETURN);
        EXPECT_EQ(g_editor_confirm_open, 1);
    };
    ask();
    const Picture asking = look();
    const Box question = asking.bounds(whole(), blue_pixel);
    const std::vector<Box> said = asking.lines(question, white_pixel);
    ASSERT_EQ(said.size(), 3u) << "the question, the name and the two answers";
    const int middle = (question.left + question.right) / 2;
    const Box yes = asking.bounds({said[2].left, said[2].top, middle, said[2].bottom}, white_pixel);
    const Box no = asking.bounds({middle, said[2].top, said[2].right, said[2].bottom}, white_pixel);
    ASSERT_FALSE(yes.empty() || no.empty());
    click(no.centre());
    EXPECT_EQ(g_editor_confirm_open, 0);
    EXPECT_EQ(file_bytes(g_personal_dirs[1] + name), before);
    ask();
    click(yes.centre());
    EXPECT_EQ(g_editor_confirm_open, 0);
    const std::vector<uint8_t> after = file_bytes(g_personal_dirs[1] + name);
    ASSERT_EQ(after.size(), LEVEL_FILE_SIZE);
    EXPECT_EQ(std::memcmp(after.data(), &g_level, LEVEL_FILE_SIZE), 0);
}

// The replace question as the player sees it: its left answer reads text 22
// (replace) and its right one text 23 (keep), each centred where the
// question lays it out, and each takes a press that went down on its drawn
// text, wherever the pointer has gone since, and none beside it.
TEST_P(EditorClicksAtSize, TheReplaceQuestionReadsItsAnswersAndEachTakesPressesOnItsText)
{
    const std::string path = g_personal_dirs[0] + "LEVEL1.niv";
    ASSERT_EQ(level_file_write(path.c_str(), g_level), 0);
    const std::vector<uint8_t> kept = file_bytes(path);
    grid_place_brick(g_level.cells, 5, 5, 0, 1);
    const std::vector<Box> widgets = look().lines({0, 0, width_ * 360 / 1280, height_ / 2 - 1}, white_pixel);
    ASSERT_GE(widgets.size(), 3u);
    const Point save_button = widgets[2].centre();
    const auto ask = [&] {
        click(save_button);
        key(VK_RETURN);
        ASSERT_EQ(g_editor_confirm_open, 1);
    };
    ask();

    // What the answers read, against the font's own glyphs at their places.
    const Picture asking = look();
    const Capture capture(asking.rgba, width_, height_);
    const FontPicture font("font_main.png", FONT_LIST_MAIN);
    ASSERT_TRUE(font.read());
    const float f = widget_scale(), k = float(width_) / 1024;
    const float panel_x = float(width_ / 2 - 128), answers_y = float(height_ / 2 - 128) + 128 * k;
    const struct {
        int text;
        float centre;
    } answers[] = {{22, panel_x + 64 * k}, {23, panel_x + 320 * k}};
    Box drawn[2];
    for (int i = 0; i < 2; i++) {
        const std::string text = ui_text(answers[i].text);
        const float x = std::floor(answers[i].centre - float(font.text_width(text)) * f / 2);
        const DrawnText seen = drawn_text(capture, font, text, x, answers_y, f);
        EXPECT_GE(seen.covered, int(text.size())) << text;
        EXPECT_EQ(seen.unseen, "") << text << ": glyphs not seen";
        EXPECT_EQ(seen.wrong, 0) << text << ": " << seen.first_wrong;
        // Nothing more of the line is drawn beside the text.
        const int half = int(float(font.text_width(text)) * f / 2) + 12;
        drawn[i] = asking.bounds({int(answers[i].centre) - half, int(answers_y), int(answers[i].centre) + half,
                                  int(answers_y + float(font.height()) * f)},
                                 white_pixel);
        ASSERT_FALSE(drawn[i].empty()) << text;
        EXPECT_NEAR(drawn[i].right - drawn[i].left + 1, float(font.text_width(text)) * f, 2.0f) << text;
    }

    // Presses on each answer's drawn text, at its middle and its two ends,
    // and three pixels beside it (its area ends up to a pixel past the
    // glyphs), the pointer resting
    // elsewhere by the frame: 1 replaces, 2 keeps, 0 leaves the question.
    const Box &yes = drawn[0], &no = drawn[1];
    const struct {
        Point down, rest;
        int answer;
    } presses[] = {
        {yes.centre(), no.centre(), 1},
        {no.centre(), yes.centre(), 2},
        {{yes.left - 3, yes.centre().y}, yes.centre(), 0},
        {{yes.right + 3, yes.centre().y}, yes.centre(), 0},
        {{no.left - 3, no.centre().y}, no.centre(), 0},
        {{no.right + 3, no.centre().y}, no.centre(), 0},
        {{yes.left + 1, yes.centre().y}, no.centre(), 1},
        {{yes.right - 1, yes.centre().y}, no.centre(), 1},
        {{no.left + 1, no.centre().y}, yes.centre(), 2},
        {{no.right - 1, no.centre().y}, yes.centre(), 2},
    };
    for (const auto& press : presses) {
        folder.write("personal 1/LEVEL1.niv", std::string(kept.begin(), kept.end()));
        if (!g_editor_confirm_open) ask();
        click_leaving(press.down, press.rest);
        const std::string where = std::to_string(press.down.x) + ", " + std::to_string(press.down.y);
        EXPECT_EQ(g_editor_confirm_open, int(press.answer == 0)) << where;
        EXPECT_EQ(file_bytes(path) != kept, press.answer == 1) << where;
    }
}

// The side panel as the player sees it, read back in a font whose glyphs are
// told apart by their rows: each button's text, each spinner's label and
// value between its "<" and ">", and the two notes, each in its place.
TEST_P(EditorClicksAtSize, TheSidePanelDrawsEachRowWithItsArrows)
{
    game_data::write_font(folder.path() + "/font_main.png", FONT_LIST_MAIN, 12, 255, 255, 255,
                          game_data::GlyphRows::Banded);
    g_font_main.release_textures();
    g_font_main.build("font_main.png", FONT_LIST_MAIN, 500);
    g_editor_level = 7;
    const Picture shown = look();
    const Capture capture(shown.rgba, width_, height_);

    const float f = widget_scale(), centre = (10 + 185) * f;
    const auto numbered = [](int text, int value) { return std::string(ui_text(text)) + " " + std::to_string(value); };
    const struct {
        std::string text;
        float y;
        bool spinner;
    } rows[] = {{ui_text(29), 10, false},
                {ui_text(30), 30, false},
                {ui_text(31), 50, false},
                {numbered(32, g_editor_brick), 80, true},
                {std::string(ui_text(33)) + " " + ui_text(74 + g_editor_folder), 110, false},
                {numbered(34, g_editor_spawn + 1), 140, true},
                {numbered(35, g_editor_enemy_type), 160, true},
                {numbered(38, g_editor_level), 190, true},
                {numbered(39, g_editor_boss), 220, true},
                {ui_text(9), 340, false}};
    std::vector<DrawnLine> lines;
    for (const auto& row : rows) {
        const float half = float(g_font_main.text_width(row.text.c_str())) * f / 2;
        lines.push_back({row.text, std::floor(centre - half), row.y * f});
        if (!row.spinner) continue;
        lines.push_back({"<", centre - half - 15 * f - float(g_font_main.text_width("<")) * f, row.y * f});
        lines.push_back({">", centre + half + 15 * f, row.y * f});
    }
    expect_drawn(capture, "font_main.png", FONT_LIST_MAIN, lines, f, "the side panel");
    std::vector<DrawnLine> notes;
    for (const auto& [text, y] : {std::pair{36, 280.0f}, std::pair{37, 300.0f}}) {
        const float half = float(g_font_main.text_width(ui_text(text))) * 0.8f * f / 2;
        notes.push_back({ui_text(text), std::floor(centre - half), y * f});
    }
    expect_drawn(capture, "font_main.png", FONT_LIST_MAIN, notes, 0.8f * f, "the side panel's notes");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorClicksAtSize, testing::Values(ScreenSize{800, 600}, ScreenSize{640, 480}),
                         [](const testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

// The first glyph of a line of text (the last with step -1): its columns
// from the line's end up to the first column without a pixel of it.
Box end_glyph(const Picture& picture, const Box& line, int step = 1)
{
    Box glyph;
    for (int x = step > 0 ? line.left : line.right; x >= line.left && x <= line.right; x += step) {
        const Box column = picture.bounds({x, line.top, x, line.bottom}, white_pixel);
        if (column.empty()) break;
        glyph.take(column.left, column.top);
        glyph.take(column.right, column.bottom);
    }
    return glyph;
}

class SpinnerArrowsAtSize : public EditorClicksAtSize {};

// A press of either button on the "<" each spinner of the side panel draws
// steps it down, aimed at where the frame read back shows the arrow.
TEST_P(SpinnerArrowsAtSize, APressOnTheDrawnLessThanStepsEachSpinnerDown)
{
    g_level.spawn_count = 2;
    // The spinners' lines among the widget column's: New, Load, Save, Brick,
    // Folder, Spawn, Enemy, Level, BOSS.
    const struct {
        const char* name;
        size_t line;
        int& value;
        int start;
    } spinners[] = {{"Brick", 3, g_editor_brick, 1},
                    {"Spawn", 5, g_editor_spawn, 1},
                    {"Enemy", 6, g_editor_enemy_type, 1},
                    {"Level", 7, g_editor_level, 5},
                    {"BOSS", 8, g_editor_boss, 1}};
    for (const int right : {0, 1})
        for (const auto& spinner : spinners) {
            spinner.value = spinner.start;
            const Picture shown = look();
            const std::vector<Box> widgets = shown.lines({0, 0, width_ * 360 / 1280, height_ / 2 - 1}, white_pixel);
            ASSERT_GT(widgets.size(), spinner.line);
            const Point arrow = end_glyph(shown, widgets[spinner.line]).centre();
            click(arrow, right);
            EXPECT_EQ(spinner.value, spinner.start - 1) << spinner.name << ", right " << right << ", at " << arrow.x;
        }
}

// A text so long that ">" is drawn past the spinner's right part: the
// pointer on it still finds ">".
TEST_P(SpinnerArrowsAtSize, TheArrowsOfALongTextAnswerWhereTheyAreDrawn)
{
    const std::string text(48, 'T');
    g_mouse_x = g_mouse_y = 0;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    widget_spinner(10, 100, text.c_str());
    g_renderer.flush_2d();
    const Picture shown{back_buffer_read(), width_};
    const Box line = shown.bounds(whole(), white_pixel);
    const struct {
        Point at;
        int part;
    } arrows[] = {{end_glyph(shown, line).centre(), 2}, {end_glyph(shown, line, -1).centre(), 1}};
    for (const auto& arrow : arrows) {
        g_mouse_x = arrow.at.x;
        g_mouse_y = arrow.at.y;
        EXPECT_EQ(widget_spinner(10, 100, text.c_str()), arrow.part) << arrow.at.x << " of " << line.right;
        EXPECT_EQ(widget_spinner_pressed(MousePress{arrow.at.x, arrow.at.y, true, false}, 10, 100, text.c_str()),
                  arrow.part);
    }
    g_renderer.end_frame();
}

bool red_pixel(const uint8_t* p) { return p[0] > 200 && p[1] < 100 && p[2] < 100; }

// The arrow under the pointer turns red and comes 5 units nearer the text,
// the other stays white where it rests: read back with the pointer on
// neither, on "<" and on ">".
TEST_P(SpinnerArrowsAtSize, TheArrowUnderThePointerComesInAndTheOtherStays)
{
    const auto shown_with_pointer_at = [this](Point pointer) {
        g_mouse_x = pointer.x;
        g_mouse_y = pointer.y;
        EXPECT_TRUE(g_renderer.begin_frame());
        g_renderer.clear();
        widget_spinner(10, 100, "T5");
        g_renderer.flush_2d();
        Picture shown{back_buffer_read(), width_};
        g_renderer.end_frame();
        return shown;
    };
    const Picture resting = shown_with_pointer_at({0, 0});
    const Box line = resting.bounds(whole(), white_pixel);
    const Box arrows[] = {end_glyph(resting, line), end_glyph(resting, line, -1)};
    const std::string names[] = {"the pointer on <", "the pointer on >"};
    const float step = 5 * widget_scale();
    for (const int on : {0, 1}) {
        const Picture shown = shown_with_pointer_at(arrows[on].centre());
        const Box row = {0, line.top, width_ - 1, line.bottom};
        const Box hovered = shown.bounds(row, red_pixel), other = shown.bounds(row, white_pixel);
        ASSERT_FALSE(hovered.empty() || other.empty()) << names[on];
        const float inward = on == 0 ? step : -step;
        EXPECT_NEAR(hovered.left - arrows[on].left, inward, 1.0f) << names[on];
        EXPECT_NEAR(hovered.right - arrows[on].right, inward, 1.0f) << names[on];
        EXPECT_EQ(other.left, arrows[1 - on].left) << names[on];
        EXPECT_EQ(other.right, arrows[1 - on].right) << names[on];
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpinnerArrowsAtSize, testing::Values(ScreenSize{1024, 768}, ScreenSize{800, 600}),
                         [](const testing::TestParamInfo<ScreenSize>& size) {
                             return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
                         });

TEST_F(LevelEditor, LevelNumberComesFromNamesOfThePrefixForm)
{
    struct Case {
        const char* name;
        bool taken;
        int level;
    };
    const Case cases[] = {
        {"LEVEL7.niv", true, 7},     {"LEVEL12.niv", true, 12},  {"LEVEL299.niv", true, 299},
        {"LEVEL300.niv", false, 0},  {"LEVEL0.niv", false, 0},   {"LEVEL.niv", false, 0},
        {"LEVEL12.nivx", false, 0},  {"LEVEL-3.niv", false, 0},  {"OTHER12.niv", false, 0},
        {"LEVEL99999999999.niv", false, 0},
    };
    for (const Case& c : cases) {
        int level = 0;
        EXPECT_EQ(editor_level_from_name(c.name, level), c.taken) << c.name;
        EXPECT_EQ(level, c.level) << c.name;
    }
}

// Each choice of the folder button names its own personal folder; a choice
// out of range is held to the nearest folder.
TEST_F(LevelEditor, EachFolderChoiceNamesItsPersonalFolder)
{
    const struct {
        int choice, folder;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 0}};
    for (const auto& c : cases) {
        g_editor_folder = c.choice;
        EXPECT_EQ(editor_folder_path("A.niv"), g_personal_dirs[c.folder] + "A.niv") << c.choice;
    }
}

TEST_F(LevelEditor, SavingAsksBeforeOverwritingAndReportsAFailure)
{
    click(cell_point(2, 2));
    click(button(SAVE_Y));
    ASSERT_EQ(g_editor_save_open, 1);
    EXPECT_STREQ(g_name_entry, "LEVEL1");
    key(VK_RETURN);
    EXPECT_EQ(g_editor_save_open, 0);
    EXPECT_EQ(file_bytes(personal("LEVEL1.niv")).size(), LEVEL_FILE_SIZE);

    click(cell_point(6, 2));
    const std::vector<uint8_t> first = file_bytes(personal("LEVEL1.niv"));
    click(button(SAVE_Y));
    key(VK_RETURN);
    ASSERT_EQ(g_editor_confirm_open, 1);
    click({600, 30});
    EXPECT_EQ(g_editor_confirm_open, 1) << "a click elsewhere leaves it open";
    click(CONFIRM_NO);
    EXPECT_EQ(g_editor_confirm_open, 0);
    EXPECT_EQ(file_bytes(personal("LEVEL1.niv")), first);
    click(button(SAVE_Y));
    key(VK_RETURN);
    click(CONFIRM_YES);
    EXPECT_EQ(g_editor_confirm_open, 0);
    EXPECT_NE(file_bytes(personal("LEVEL1.niv")), first);

    // A folder removed while the editor is open: said with the real file and
    // the system's reason. No level folder this run: nothing goes to the
    // working folder.
    const struct {
        std::string folder;
        std::string said;
    } failures[] = {
        {folder.path() + "/missing/", folder.path() + "/missing/LEVEL1.niv: cannot be written: " +
                                          std::strerror(ENOENT) + ": the level is not saved\n"},
        {"", "The level is not saved: this run has no level folder\n"},
    };
    for (const auto& f : failures) {
        g_personal_dirs[0] = f.folder;
        click(button(SAVE_Y));
        testing::internal::CaptureStderr();
        key(VK_RETURN);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.said);
        EXPECT_EQ(g_editor_save_open, 1) << "a failed save keeps the dialog open";
        EXPECT_TRUE(editor_dialog_failed());
        EXPECT_FALSE(std::filesystem::exists(folder.path() + "/missing"));
        EXPECT_FALSE(std::filesystem::exists("LEVEL1.niv"));
        g_keys[VK_ESCAPE] = 1;
        frame({600, 500});
    }
}

// A name taken in any form asks before the save replaces it: a level, one
// the player cannot read, a link to a level (saved through: the link stays)
// and a dangling link (the file at its end is made). "No" leaves each as it
// was; "Yes" keeps the mode of what it replaces. Anything but a regular file
// in the name's place, or at the end of its link (a folder, a FIFO, a
// socket, a device: a node of the test's own where /dev/null would be), is
// refused without a question, said with what it is, and left as it was.
TEST_F(LevelEditor, ANameTakenInAnyFormAsksBeforeItIsReplaced)
{
    namespace fs = std::filesystem;
    const std::string elsewhere = folder.path() + "/elsewhere/";
    fs::create_directories(elsewhere + "folder");
    const std::string device = elsewhere + "null";
    if (const std::string refused = make_device_node(device); !refused.empty()) GTEST_SKIP() << refused;
    const auto device_node = entry_identity(device);
    click(cell_point(4, 4));
    const auto old_file = [](mode_t mode) {
        return [mode](const std::string& at) {
            std::ofstream(at) << "old";
            chmod(at.c_str(), mode);
        };
    };
    const auto refused = [](const std::string& why) { return ": cannot be written: " + why + ": the level is not saved\n"; };
    struct Case {
        const char* form;
        std::function<void(const std::string&)> make;
        std::string end;      // the file the save lands in, when not the name itself
        std::string refusal;  // said after the name when the save is refused
    };
    const Case cases[] = {
        {"a level", old_file(0640), "", ""},
        {"a level the player cannot read", old_file(0), "", ""},
        {"a link to a level",
         [&](const std::string& at) {
             old_file(0600)(elsewhere + "kept.niv");
             fs::create_symlink("../elsewhere/kept.niv", at);
         },
         elsewhere + "kept.niv", ""},
        {"a dangling link", [&](const std::string& at) { fs::create_symlink(elsewhere + "fresh.niv", at); },
         elsewhere + "fresh.niv", ""},
        {"a folder", [](const std::string& at) { fs::create_directory(at); }, "", refused(std::strerror(EISDIR))},
        {"a link to a folder", [&](const std::string& at) { fs::create_symlink(elsewhere + "folder", at); }, "",
         refused("it leads to " + elsewhere + "folder, a folder, not a regular file")},
        {"a socket", [](const std::string& at) { ASSERT_TRUE(make_socket(at)); }, "",
         refused("it is a socket, not a regular file")},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "",
         refused("it is a FIFO, not a regular file")},
        {"a link to a device", [&](const std::string& at) { fs::create_symlink(device, at); }, "",
         refused("it leads to " + device + ", a character device, not a regular file")},
    };
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        g_editor_level = ++level;
        const std::string name = personal("LEVEL" + std::to_string(level) + ".niv");
        c.make(name);
        const std::string end = c.end.empty() ? name : c.end;
        const fs::file_type type = fs::symlink_status(name).type();
        const bool is_refused = !c.refusal.empty();
        const std::vector<uint8_t> before = is_refused ? std::vector<uint8_t>{} : file_bytes(end);
        struct stat info;
        const mode_t mode = stat(end.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
        for (const Point answer : {CONFIRM_NO, CONFIRM_YES}) {
            if (!is_refused) {
                EXPECT_EQ(file_bytes(end), before);
            }
            click(button(SAVE_Y));
            FilePermissionsKept as_a_player;
            ASSERT_TRUE(as_a_player.held());
            testing::internal::CaptureStderr();
            key(VK_RETURN);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(fs::symlink_status(name).type(), type) << "nothing is written before the answer";
            if (is_refused) {
                EXPECT_EQ(g_editor_confirm_open, 0);
                EXPECT_TRUE(editor_dialog_failed());
                EXPECT_EQ(said, name + c.refusal);
                g_keys[VK_ESCAPE] = 1;
                frame({600, 500});
                break;
            }
            EXPECT_EQ(said, "");
            ASSERT_EQ(g_editor_confirm_open, 1) << "the save asks first";
            testing::internal::CaptureStderr();
            click(answer);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a save that went through says nothing";
        }
        if (is_refused) continue;
        EXPECT_EQ(g_editor_confirm_open, 0);
        EXPECT_FALSE(editor_dialog_failed());
        EXPECT_EQ(fs::is_symlink(name), type == fs::file_type::symlink);
        const std::vector<uint8_t> after = file_bytes(end);
        ASSERT_EQ(after.size(), LEVEL_FILE_SIZE);
        EXPECT_EQ(std::memcmp(after.data(), &g_level, LEVEL_FILE_SIZE), 0);
        ASSERT_EQ(stat(end.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(entry_identity(device), device_node) << "the device is left as it was";
    for (const std::string& in : {g_personal_dirs[0], elsewhere})
        for (const auto& entry : fs::directory_iterator(in))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A level that cannot be loaded, and one of the wrong size that loads (a
// random file of 39,049 bytes), are said on stderr with the real file, in
// the words said of the data set's levels, at every load; the dialog keeps
// its own message. A load that fails leaves the level the editor holds (here
// the random one, with cells of undefined types) and says nothing of it.
TEST_F(LevelEditor, LoadedLevelsOfTheWrongSizeAreSaid)
{
    std::mt19937 random(60);
    std::string noise(LEVEL_FILE_SIZE + 1, '\0');
    for (char& byte : noise) byte = char(random());
    std::memset(noise.data() + offsetof(LevelBlock, boss), 0, sizeof(uint32_t));  // no boss file to look for
    folder.write("personal 1/a short one.niv", std::string(40, 'x'));
    folder.write("personal 1/b random.niv", noise);
    const std::string real = personal("");
    click(button(LOAD_Y));
    ASSERT_EQ(g_file_count, 2);
    testing::internal::CaptureStderr();
    click(list_row(1));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string longer = real + "b random.niv: holds 39049 bytes where a level file holds 39048: only its first "
                                      "39048 bytes are read\n";
    EXPECT_EQ(said.substr(0, longer.size()), longer);
    // Its random cells name brick types of every number: said on a line of
    // their own, those up to 63 but the data set's two kept, the rest left empty.
    EXPECT_EQ(said.substr(longer.size(), real.size()), real);
    for (const char* part : {" cells of brick types 2-63 that data/scripts/BRIQUES.TXT does not define: kept",
                             " cells of brick types 64-255 that data/scripts/BRIQUES.TXT does not define: left "
                             "empty, and so not saved\n"})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
    EXPECT_EQ(g_editor_load_open, 0);
    ASSERT_GT(level_unused_bricks(g_level).cells, 0);
    click(button(LOAD_Y));
    for (int load = 1; load <= 2; load++) {
        testing::internal::CaptureStderr();
        click(list_row(0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  real + "a short one.niv: holds 40 bytes where a level file holds 39048: the level is not loaded\n")
            << "load " << load;
        EXPECT_TRUE(editor_dialog_failed());
        EXPECT_EQ(g_editor_load_open, 1);
    }
}

// A level with cells of brick types the data set does not define (it has
// types 0 and 1) is said at every load with the real file, how many cells
// and which types: those up to 63 stay, drawn without their picture; those
// past 63 are left empty, so that a save leaves them out. A level of the
// data set's types says nothing.
TEST_F(LevelEditor, BricksOfUndefinedTypesAreSaidAtEveryLoad)
{
    const auto level_of = [](std::initializer_list<std::pair<int, uint32_t>> cells) {
        auto level = std::make_unique<LevelBlock>();
        level->cells[grid_index(1, 1)] = {brick_id_make(0, 1), 3, 0};
        for (const auto& [column, type] : cells) level->cells[grid_index(column, 2)] = {brick_id_make(type, 1), 3, 0};
        return std::string(reinterpret_cast<const char*>(level.get()), sizeof *level);
    };
    const std::string undefined = " that data/scripts/BRIQUES.TXT does not define: ";
    const struct {
        const char* name;  // in list order
        std::string level;
        std::string said;  // after the real path
    } loads[] = {
        {"a dropped.niv", level_of({{5, 70}}), ": 1 cell of brick type 70" + undefined + "left empty, and so not saved\n"},
        {"b kept.niv", level_of({{2, 20}}), ": 1 cell of brick type 20" + undefined + "kept, drawn without their picture\n"},
        {"c both.niv", level_of({{2, 20}, {3, 21}, {4, 22}, {6, 30}, {5, 70}}),
         ": 4 cells of brick types 20-22 and 30" + undefined + "kept, drawn without their picture; 1 cell of brick "
                                                               "type 70" + undefined + "left empty, and so not saved\n"},
        {"d plain.niv", level_of({}), ""},
    };
    for (const auto& l : loads) folder.write(std::string("personal 1/") + l.name, l.level);
    for (int load = 1; load <= 2; load++) {
        for (int row = 0; row < 4; row++) {
            SCOPED_TRACE(std::string(loads[row].name) + ", load " + std::to_string(load));
            click(button(LOAD_Y));
            testing::internal::CaptureStderr();
            click(list_row(row));
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      loads[row].said.empty() ? "" : personal(loads[row].name) + loads[row].said);
            EXPECT_EQ(g_editor_load_open, 0);
        }
    }
    // The last loaded holds both kinds.
    click(button(LOAD_Y));
    click(list_row(2));
    EXPECT_EQ(brick_id_type(at(1, 1).id), 0u);
    for (const int column : {2, 3, 4, 6}) EXPECT_NE(at(column, 2).id, BRICK_CELL_EMPTY) << column;
    EXPECT_EQ(brick_id_type(at(6, 2).id), 30u);
    EXPECT_EQ(at(5, 2).id, BRICK_CELL_EMPTY);
}

TEST_F(LevelEditor, RoundTripThroughTheDialogs)
{
    // A two-cell brick, an unbreakable one, three spawns with one aimed, boss 1.
    click(spinner_up(80));
    ASSERT_EQ(g_editor_brick, 1);
    click(cell_point(5, 10));
    click(spinner_down(80));
    for (int i = 0; i < 8; i++) frame({600, 500});  // past the double-click window
    frame(cell_point(10, 20), 1);
    frame(cell_point(10, 20));
    frame(cell_point(10, 20), 1);
    frame(cell_point(10, 20));
    ASSERT_EQ(at(5, 10).id, at(6, 10).id);
    ASSERT_EQ(at(10, 20).hits, 20000);
    add_spawn(0.25f, 0.5f);
    add_spawn(0.5f, 0.6f);
    add_spawn(0.75f, 0.7f);
    key(VK_SPACE);
    frame(field_point(1.02f, 0.5f), 1);
    frame(field_point(0.9f, 0.9f));
    click(spinner_up(BOSS_Y));
    ASSERT_EQ(g_editor_boss, 1);
    const float boss_x = g_boss.x;
    frame({600, 500});
    EXPECT_GT(g_boss.x, boss_x) << "the shown boss's script runs every frame";

    g_editor_level = 12;
    click(button(SAVE_Y));
    key(VK_RETURN);
    const std::vector<uint8_t> bytes = file_bytes(personal("LEVEL12.niv"));
    ASSERT_EQ(bytes.size(), LEVEL_FILE_SIZE);
    EXPECT_EQ(std::memcmp(bytes.data(), &g_level, LEVEL_FILE_SIZE), 0);
    EXPECT_EQ(g_level.boss, 1u);
    EXPECT_EQ(g_level.spawn_count, 3u);
    static LevelBlock read_back;
    ASSERT_TRUE(level_file_read(personal("LEVEL12.niv").c_str(), read_back));
    EXPECT_EQ(std::memcmp(&read_back, bytes.data(), LEVEL_FILE_SIZE), 0);

    click(button(NEW_Y));
    EXPECT_EQ(g_level.spawn_count, 0u);
    EXPECT_EQ(brick_count(), 0);
    g_editor_level = 1;
    click(button(LOAD_Y));
    ASSERT_EQ(g_file_count, 1);
    click(list_row(0));
    EXPECT_EQ(g_editor_load_open, 0);
    EXPECT_EQ(std::memcmp(&g_level, bytes.data(), LEVEL_FILE_SIZE), 0);
    EXPECT_EQ(g_editor_level, 12);
    EXPECT_EQ(g_editor_boss, 1);
    EXPECT_EQ(g_next_serial, 3u);
    EXPECT_EQ(g_editor_spawn, 2) << "the spawn after the last, kept inside the list";

    EXPECT_EQ(click(button(QUIT_Y)), 1);
}

TEST_F(LevelEditor, ScrollingFollowsKeysAndWheelWithinTheField)
{
    g_keys[VK_UP] = 1;
    for (int i = 0; i < 3; i++) frame({600, 470});
    g_keys[VK_UP] = 0;
    EXPECT_FLOAT_EQ(g_camera_y, -0.05f);
    g_keys[VK_DOWN] = 1;
    for (int i = 0; i < 10; i++) frame({600, 470});
    g_keys[VK_DOWN] = 0;
    EXPECT_NEAR(g_camera_y, 0.05f, 1e-5f);
    g_mouse_wheel = 1;  // towards the user: down, slowing by 0.97 a frame
    frame({600, 470});
    EXPECT_NEAR(g_camera_y, 0.06f, 1e-5f);
    frame({600, 470});
    EXPECT_NEAR(g_camera_y, 0.06f + 0.0097f, 1e-5f);
    g_camera_y = 2.44f;
    g_mouse_wheel = 1;
    for (int i = 0; i < 5; i++) frame({600, 470});
    EXPECT_FLOAT_EQ(g_camera_y, 2.45f);
    EXPECT_FLOAT_EQ(g_view_height, 1.55f);
    EXPECT_EQ(g_view2d.perspective, 0) << "the editor draws the field flat";
}

TEST_F(LevelEditor, SpawnsShowAMarkerEachAndAPreviewOfEachUsableType)
{
    const std::vector<ModelVertex> triangle = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    folder.write("plane.3d", creature_bytes_text(mesh3d_file(triangle, {{{0, 1, 2}, 0, 0}})));
    folder.write("t0.txt", "BUIBUIDEF\r\n{\r\nOBJET3D_0=\"plane.3d\"\r\nOBJET3D_1=\"plane.3d\"\r\n}\r\n"
                           "PROG\r\n{\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n");
    enemy_type_load(0, "t0.txt");
    ASSERT_TRUE(enemy_type_usable(0));
    for (int type : {0, 1, 40, -2, 0}) {
        g_level.spawns[g_level.spawn_count++] = EnemySpawn{0.5f, 0.5f, 0.0f, 0.0f, type};
    }
    ASSERT_TRUE(g_renderer.begin_frame());
    editor_view_set();
    d3d9_trace_clear();
    d3d9_trace_enable(true);
    editor_draw_spawn_markers();
    const int markers = trace_count("DrawIndexedPrimitive");
    editor_draw_spawn_previews();
    const int previews = trace_count("DrawIndexedPrimitive") - markers;
    d3d9_trace_enable(false);
    g_renderer.end_frame();
    EXPECT_EQ(markers, 5);
    EXPECT_EQ(previews, 2) << "spawns of unusable or unknown types show no preview";
}

TEST_F(LevelEditor, PaletteAndPlacementNeedATypeInUse)
{
    struct Case {
        float u, v;
        int type;
    };
    const Case cases[] = {{0.03f, 0.03f, 0}, {0.1f, 0.03f, 1}, {0.5f, 0.5f, -1}, {0.0f, 0.03f, -1}};
    for (const Case& c : cases) EXPECT_EQ(editor_pick_brick_type(c.u, c.v), c.type) << c.u << ", " << c.v;

    float u = 0, v = 0;
    const float top = g_camera_y + 0.6f * VIEW;
    ASSERT_TRUE(editor_palette_uv(-0.475f + 0.1f / 2.5f, top + 0.03f / 1.8749999f, u, v));
    click(field_point(-0.475f + 0.1f / 2.5f, top + 0.03f / 1.8749999f));
    EXPECT_EQ(g_editor_brick, 1);

    std::fill(std::begin(g_brick_used), std::end(g_brick_used), -1);
    click(cell_point(3, 3));
    EXPECT_EQ(brick_count(), 0) << "no type in use: nothing is placed";
}

TEST_F(LevelEditor, DescriptionFileIsReadAndItsTextsFreed)
{
    folder.write_description(EDITOR_DESCRIPTION_PATH,
                             {"MENU", "{", "NOUVEAU", "{", "LANGUE0=\"Nouveau\"", "LANGUE1=\"New\"", "}", "GARDIEN", "{",
                              "LANGUE0=\"Gardien\"", "}", "}", "EDITEUR", "{", "NBRESUBNIVEAUX=3", "}"});
    editor_description_read(EDITOR_DESCRIPTION_PATH);
    EXPECT_EQ(editor_sub_level_count(), 3);
    const std::string cut = "MENU\r\n{\r\nNOUVEAU\r\n{\r\nLANGUE0=\"Nou";
    editor_description_read_text(cut.c_str(), uint32_t(cut.size()));
    EXPECT_EQ(editor_sub_level_count(), 0);
}

// A closed solid seen whole from every side: an octahedron of the radius,
// each face in both windings.
std::string solid_model(float radius)
{
    const std::vector<ModelVertex> corners = {{radius, 0, 0, 1, 0.5f}, {-radius, 0, 0, 0, 0.5f},
                                              {0, radius, 0, 0.5f, 1}, {0, -radius, 0, 0.5f, 0},
                                              {0, 0, radius, 0.5f, 0.5f}, {0, 0, -radius, 0.5f, 0.5f}};
    std::vector<ModelFace> faces;
    for (int x : {0, 1})
        for (int y : {2, 3})
            for (int z : {4, 5}) {
                faces.push_back({{x, y, z}, 0, 0});
                faces.push_back({{x, z, y}, 0, 0});
            }
    return creature_bytes_text(mesh3d_file(corners, faces));
}

// The pixel of the back buffer read last, as RGB.
struct Rgb {
    int r, g, b;
};
Rgb pixel_at(const std::vector<uint8_t>& rgba, int x, int y)
{
    const uint8_t* p = &rgba[(size_t(y) * W + x) * 4];
    return {p[0], p[1], p[2]};
}

// Draws one frame with the mouse away and reads it back.
std::vector<uint8_t> drawn_frame()
{
    g_mouse_x = 100;
    g_mouse_y = 470;
    EXPECT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    g_renderer.set_state(StateCategory::Depth, DepthCode::On);
    editor_frame();
    g_renderer.flush_2d();
    std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    return rgba;
}

// The brick picture of theme 1 in one colour, but for a black first row and
// column (as a brick sheet's margin); the shine a half-see-through grey.
void brick_and_shine_pictures()
{
    make_texture(305, 256, [](int x, int y, uint8_t* p) {
        const bool margin = x == 0 || y == 0;
        p[0] = margin ? 0 : 200;
        p[1] = margin ? 0 : 60;
        p[2] = margin ? 0 : 40;
        p[3] = 255;
    });
    make_texture(
        REFLECTION_TEXTURE, 64,
        [](int, int, uint8_t* p) {
            p[0] = p[1] = p[2] = 128;
            p[3] = 64;
        },
        1);
    for (int t : {0, 1}) g_brick_types[t].r = g_brick_types[t].g = g_brick_types[t].b = 1.0f;
}

// An unbreakable brick drawn after one that shows its hit value: the shine
// lies blended over it, so its own colours show through; the hit value is
// written as tall as a square brick and as wide as a tall one, centred on
// its brick, over a shadow, and only below 50.
TEST_F(LevelEditor, UnbreakableBricksKeepTheirColoursAndHitValuesFillTheirBrick)
{
    brick_and_shine_pictures();
    grid_place_brick(g_level.cells, 3, 4, 0, 11);
    grid_place_brick(g_level.cells, 8, 6, 0, 20000);
    // Type 1 made one column wide and three rows high, type 2 two columns
    // wide and one row high.
    g_brick_types[1].u_left = g_brick_types[1].v_top = g_brick_types[2].u_left = g_brick_types[2].v_top = 1.0f / 256;
    g_brick_types[1].u_right = g_brick_types[2].v_bottom = 17.0f / 256;
    g_brick_types[1].v_bottom = 49.0f / 256;
    g_brick_types[2].u_right = 33.0f / 256;
    g_brick_types[2].r = g_brick_types[2].g = g_brick_types[2].b = 1.0f;
    grid_place_brick(g_level.cells, 12, 4, 1, 49);
    grid_place_brick(g_level.cells, 15, 4, 2, 11);
    grid_place_brick(g_level.cells, 20, 4, 0, 50);
    const std::vector<uint8_t> rgba = drawn_frame();
    const auto white = [&](int x, int y) {
        const Rgb p = pixel_at(rgba, x, y);
        return p.r > 200 && p.g > 200 && p.b > 200;
    };

    const Point shined = cell_point(8, 6);
    const Rgb c = pixel_at(rgba, shined.x, shined.y);
    EXPECT_NEAR(c.r, 200 * 3 / 4 + 32, 12);
    EXPECT_NEAR(c.g, 60 * 3 / 4 + 32, 12);
    EXPECT_NEAR(c.b, 40 * 3 / 4 + 32, 12);

    // Rows of the brick at (3, 4) that hold white text.
    const Point top_left = field_point(3 * GRID_CELL_WIDTH, 4 * GRID_CELL_HEIGHT);
    const Point bottom_right = field_point(4 * GRID_CELL_WIDTH, 5 * GRID_CELL_HEIGHT);
    int rows = 0;
    for (int y = top_left.y; y < bottom_right.y; y++) {
        bool row_white = false;
        for (int x = top_left.x; x < bottom_right.x && !row_white; x++) row_white = white(x, y);
        rows += row_white;
    }
    EXPECT_GE(rows, 6) << "of a brick " << bottom_right.y - top_left.y << " pixels high";

    // Where the value's strokes lie on a brick of the cells given: the box
    // round the white pixels over the brick and a margin round it, against
    // the brick's edges in pixels.
    const Picture picture{rgba, W};
    struct Placed {
        Box strokes;
        float left, top, right, bottom;
    };
    const auto placed = [&](int column, int row, int across, int down) {
        const float left = (float(column) * GRID_CELL_WIDTH + 0.5f) * W / VIEW;
        const float top = (float(row) * GRID_CELL_HEIGHT + 0.05f) * H / VIEW;
        const float right = (float(column + across) * GRID_CELL_WIDTH + 0.5f) * W / VIEW;
        const float bottom = (float(row + down) * GRID_CELL_HEIGHT + 0.05f) * H / VIEW;
        constexpr int MARGIN = 4;
        const Box around = {int(left) - MARGIN, int(top) - MARGIN, int(right) + MARGIN, int(bottom) + MARGIN};
        return Placed{picture.bounds(around, white_pixel), left, top, right, bottom};
    };
    // Centred both ways: the middle of the strokes within a pixel and a half
    // of the brick's.
    const auto expect_centred = [](const Placed& p, const char* brick) {
        ASSERT_FALSE(p.strokes.empty()) << brick;
        EXPECT_NEAR(float(p.strokes.left + p.strokes.right + 1) / 2, (p.left + p.right) / 2, 1.5f) << brick;
        EXPECT_NEAR(float(p.strokes.top + p.strokes.bottom + 1) / 2, (p.top + p.bottom) / 2, 1.5f) << brick;
    };
    // The tall brick bounds the value by its width, the wide one by its
    // height: each leaves room the other way, where the value lies in the
    // middle.
    const Placed tall = placed(12, 4, 1, 3);
    expect_centred(tall, "tall");
    EXPECT_GE(float(tall.strokes.left), std::floor(tall.left));
    EXPECT_LE(float(tall.strokes.right), std::ceil(tall.right));
    const Placed wide_value = placed(15, 4, 2, 1);
    expect_centred(wide_value, "wide");
    EXPECT_TRUE(placed(20, 4, 1, 1).strokes.empty()) << "50 hits: no value written";

    // On the wide brick the shadow shows right of the strokes, not left.
    const Box& wide = wide_value.strokes;
    const int middle = cell_point(15, 4).y;
    // A dark pixel within two columns of x, on the side the step gives.
    const auto dark_beside = [&](int x, int step) {
        bool dark = false;
        for (int i = 1; i <= 2; i++) {
            const Rgb p = pixel_at(rgba, x + step * i, middle);
            dark = dark || (p.r < 100 && p.g < 100 && p.b < 100);
        }
        return dark;
    };
    EXPECT_LT(wide.left, wide.right);
    EXPECT_TRUE(dark_beside(wide.right, 1)) << "a black shadow right of the value";
    EXPECT_FALSE(dark_beside(wide.left, -1)) << "and none left of it";
}

// Over the flat field, drawn with the depth test the backdrop left on: each
// spawn shows its enemy model, the selected one its white circle, and the
// chosen boss its body.
TEST_F(LevelEditor, SpawnModelsTheirSelectionCircleAndTheBossShowOverTheField)
{
    brick_and_shine_pictures();
    folder.write("solid.3d", solid_model(0.2f));
    folder.write("t0.txt", "BUIBUIDEF\r\n{\r\nOBJET3D_0=\"solid.3d\"\r\n}\r\nPROG\r\n{\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n");
    enemy_type_load(0, "t0.txt");
    ASSERT_TRUE(enemy_type_usable(0));
    folder.write("boss1.txt", "BOSSDEF\r\n{\r\nNRJBOSS=3\r\nRAYONBOSS=25\r\nBOSS_CORPS_0=\"solid.3d\"\r\n"
                              "BOSS_CORPS_1=\"solid.3d\"\r\n}\r\nPROG\r\n{\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n");
    make_texture(PHONG_TEXTURE, 64, [](int, int, uint8_t* p) {
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
    });
    make_texture(ENEMY_TEXTURE_BASE, 64, [](int, int, uint8_t* p) {
        p[0] = p[2] = 0;
        p[1] = 255;
        p[3] = 255;
    });
    add_spawn(0.2f, 1.0f);
    add_spawn(0.8f, 1.0f);
    click(spinner_up(BOSS_Y));
    ASSERT_EQ(g_editor_boss, 1);
    make_texture(BOSS_BODY_TEXTURE, 64, [](int, int, uint8_t* p) {
        p[0] = p[1] = 0;
        p[2] = 255;
        p[3] = 255;
    });
    const std::vector<uint8_t> rgba = drawn_frame();

    // Pixels of the colour within the box of half-size (rx, ry) round p.
    const auto count = [&](Point p, int rx, int ry, bool (*colour)(Rgb)) {
        int n = 0;
        for (int y = p.y - ry; y <= p.y + ry; y++)
            for (int x = p.x - rx; x <= p.x + rx; x++) n += colour(pixel_at(rgba, x, y));
        return n;
    };
    const auto green = [](Rgb p) { return p.g > 120 && p.r < 60 && p.b < 60; };
    const auto blue = [](Rgb p) { return p.b > 120 && p.r < 60 && p.g < 60; };
    const auto white = [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    for (float x : {0.2f, 0.8f}) EXPECT_GT(count(field_point(x, 1.0f), 8, 8, green), 10) << "spawn at " << x;
    const Point boss = field_point(g_boss.x, g_boss.y);
    EXPECT_GT(count(boss, 20, 20, blue), 100) << "the boss at " << boss.x << ", " << boss.y;

    // The circle round the selected spawn (the last added): 0.05 field units
    // from it, one pixel either way; the first spawn has none.
    int on_circle[2] = {};
    for (int i = 0; i < 2; i++) {
        const Point centre = field_point(i == 0 ? 0.2f : 0.8f, 1.0f);
        for (int k = 0; k < 16; k++) {
            const float a = 6.2831855f * float(k) / 16;
            const Point at = {centre.x + int(std::lround(0.05f * std::cos(a) * W / VIEW)),
                              centre.y + int(std::lround(0.05f * std::sin(a) * H / VIEW))};
            on_circle[i] += count(at, 1, 1, white) > 0;
        }
    }
    EXPECT_GE(on_circle[1], 12);
    EXPECT_EQ(on_circle[0], 0);
}

TEST_F(LevelEditor, EditorWithBricksSpawnsAndTheLoadDialogMatchesTheGoldenPicture)
{
    make_texture(305, 256, [](int x, int y, uint8_t* p) {  // theme 1: red left, blue right
        p[0] = uint8_t(x < 16 ? 220 : 40);
        p[1] = uint8_t((x / 4 + y / 4) % 2 ? 160 : 60);
        p[2] = uint8_t(x < 16 ? 40 : 220);
        p[3] = 255;
    });
    make_texture(104, 256, [](int x, int y, uint8_t* p) {
        p[0] = p[1] = uint8_t(120 + (x + y) % 60);
        p[2] = 40;
        p[3] = 200;
    });
    make_texture(2, 256, [](int, int y, uint8_t* p) {
        p[0] = 30;
        p[1] = 60;
        p[2] = uint8_t(100 + y / 4);
        p[3] = 255;
    });
    make_texture(
        8, 256,
        [](int x, int, uint8_t* p) {  // the shine: a soft white band, with alpha as the game loads it
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(x < 128 ? x * 2 : (255 - x) * 2);
        },
        1);
    for (int t : {0, 1}) g_brick_types[t].r = g_brick_types[t].g = g_brick_types[t].b = 1.0f;
    const auto idle = [this] {
        for (int i = 0; i < 9; i++) frame({600, 470});
    };
    click(cell_point(1, 1));
    idle();
    click(spinner_up(80));
    click(cell_point(4, 3));
    idle();
    click(cell_point(4, 3));  // hits 2
    idle();
    click(spinner_down(80));
    frame(cell_point(12, 5), 1);
    frame(cell_point(12, 5));
    frame(cell_point(12, 5), 1);
    frame(cell_point(12, 5));
    add_spawn(0.3f, 0.4f);
    add_spawn(0.7f, 0.6f);
    for (const char* name : {"first.niv", "second.niv"}) folder.write("personal 1/" + std::string(name), "x");
    click(button(LOAD_Y));

    g_shine_phase = 0.0f;
    g_mouse_x = list_row(1).x;
    g_mouse_y = list_row(1).y;
    ASSERT_TRUE(g_renderer.begin_frame());
    g_renderer.clear();
    EXPECT_EQ(editor_frame(), 0);
    g_renderer.flush_2d();
    const std::vector<uint8_t> rgba = back_buffer_read();
    g_renderer.end_frame();
    golden_picture_check("level_editor.png", rgba, W, H);
}

}  // namespace
